"""Arguments outside the definition refused as the command line refuses
them, and files written only into the working folder, never through a
link planted there."""

import os

import numpy as np
import pytest

import rvtmatch
from conftest import DATA, PEER_RECORD, scenario_folder

USER_SEED = DATA / "python" / "user_seed"
ACC = np.sin(np.arange(64) * 0.3)


@pytest.mark.parametrize("call, error, message", [
    (lambda: rvtmatch.response_spectrum(ACC, -0.01), ValueError, "dt = -0.01 is not a time step"),
    (lambda: rvtmatch.response_spectrum(ACC, np.nan), ValueError, "dt = nan"),
    (lambda: rvtmatch.response_spectrum(ACC, "0.01"), TypeError, "dt must be a real number"),
    (lambda: rvtmatch.response_spectrum(ACC, True), TypeError, "dt must be a real number"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, damping=[]), ValueError,
     "damping needs at least one damping"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, damping=np.arange(21.0)), ValueError,
     "damping takes at most 20 values"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, damping=[[5.0]]), ValueError, "1-D"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, damping=np.nan), ValueError, "percentages"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, periods=[[0.1, 1.0]]), ValueError, "1-D"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, periods=[]), ValueError, "no oscillator"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, periods=[1e-310]), ValueError,
     "positive finite periods"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, freqs=[1.0 + 1j]), TypeError, "real numbers"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, freqs=["1"]), TypeError, "real numbers"),
    (lambda: rvtmatch.response_spectrum(ACC, 0.01, freqs=np.ones(10001)), ValueError,
     "more than 10000"),
    (lambda: rvtmatch.response_spectrum(ACC + 0j, 0.01), TypeError, "acc must be real numbers"),
    (lambda: rvtmatch.response_spectrum(np.array([True, False]), 0.01), TypeError, "acc"),
    (lambda: rvtmatch.response_spectrum(ACC.reshape(8, 8), 0.01), ValueError, "1-D"),
    (lambda: rvtmatch.response_spectrum(np.r_[ACC, np.inf], 0.01), ValueError, "not finite"),
    (lambda: rvtmatch.rotd(rvtmatch.Record(ACC, -0.01), rvtmatch.Record(ACC, -0.01)), ValueError,
     "dt of acc1 = -0.01"),
    (lambda: rvtmatch.rotd(ACC, ACC, 0.0), ValueError, "is not a time step"),
    (lambda: rvtmatch.rotd(ACC, ACC + 1j, 0.01), TypeError, "acc2 must be real numbers"),
    (lambda: rvtmatch.rotd(ACC, ACC, 0.01, damping=[]), ValueError, "at least one damping"),
    (lambda: rvtmatch.rotd(ACC, ACC, 0.01, periods=np.ones((2, 2))), ValueError, "1-D"),
])
def test_spectrum_arguments_outside_the_definition_are_refused(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_twenty_dampings_are_taken_as_the_command_takes_them():
    s = rvtmatch.response_spectrum(ACC, 0.01, periods=[0.5], damping=np.arange(20.0))
    assert s.psa.shape == (20, 1)


@pytest.mark.parametrize("dt", [-1.0, 0.0, np.nan, np.inf, -np.inf])
def test_read_record_refuses_a_step_that_is_not_positive_and_finite(tmp_path, dt):
    plain = tmp_path / "plain.txt"
    plain.write_text("0.1\n0.2\n0.1\n")
    with pytest.raises(ValueError, match="is not a time step"):
        rvtmatch.read_record(plain, dt=dt)


@pytest.mark.parametrize("dt, units, error", [
    (1 + 1j, None, TypeError),
    ("0.01", None, TypeError),
    (0.01, 981, TypeError),
    (0.01, "gal", ValueError),
])
def test_read_record_refuses_arguments_of_the_wrong_kind(tmp_path, dt, units, error):
    plain = tmp_path / "plain.txt"
    plain.write_text("0.1\n0.2\n0.1\n")
    with pytest.raises(error):
        rvtmatch.read_record(plain, dt=dt, units=units)


def test_a_record_read_with_its_step_gives_the_spectrum_of_the_command():
    record = rvtmatch.read_at2(PEER_RECORD)
    assert rvtmatch.rotd(record, record, periods=[1.0]).rotd50 > 0


@pytest.mark.parametrize("report", ["../x.txt", "/tmp/rvtmatch-outside.txt", "sub/r.txt", "",
                                    ".", ".."])
def test_a_report_name_that_leaves_the_working_folder_is_refused(tmp_path, report):
    folder = scenario_folder(tmp_path / "run", USER_SEED)
    before = sorted(p.name for p in tmp_path.iterdir())
    with pytest.raises(ValueError, match="not the name of a file in the working folder"):
        rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, report=report)
    assert sorted(p.name for p in tmp_path.iterdir()) == before
    assert not os.path.exists("/tmp/rvtmatch-outside.txt")


def test_a_dangling_link_at_the_seeds_name_is_refused_and_not_followed(tmp_path):
    folder = tmp_path / "run"
    folder.mkdir()
    outside = tmp_path / "outside.acc"
    os.symlink(outside, folder / "SEED2048.ACC")
    with pytest.raises(rvtmatch.Failure, match="never replaced"):
        rvtmatch.run(USER_SEED / "deck.dat", USER_SEED / "freq.dat", folder,
                     seed=USER_SEED / "SEED2048.ACC")
    assert not outside.exists()
    assert os.readlink(folder / "SEED2048.ACC") == str(outside)
    assert sorted(p.name for p in folder.iterdir()) == ["SEED2048.ACC"]


def test_a_seed_that_names_no_file_is_refused(tmp_path):
    with pytest.raises(ValueError, match="does not name a file"):
        rvtmatch.run(USER_SEED / "deck.dat", USER_SEED / "freq.dat", tmp_path / "run",
                     seed=str(tmp_path) + "/")


def test_a_failed_run_removes_the_seed_it_copied_and_the_next_call_runs(tmp_path):
    folder = tmp_path / "run"
    folder.mkdir()
    (folder / "report.txt").write_text("kept\n")
    with pytest.raises(rvtmatch.Failure, match="report.txt"):
        rvtmatch.run(USER_SEED / "deck.dat", USER_SEED / "freq.dat", folder,
                     seed=USER_SEED / "SEED2048.ACC")
    assert sorted(p.name for p in folder.iterdir()) == ["report.txt"]
    assert (folder / "report.txt").read_text() == "kept\n"
    result = rvtmatch.run(USER_SEED / "deck.dat", USER_SEED / "freq.dat", folder,
                          seed=USER_SEED / "SEED2048.ACC", report="second.txt")
    assert result.acc.size > 0
    assert (folder / "SEED2048.ACC").read_bytes() == (USER_SEED / "SEED2048.ACC").read_bytes()


def test_a_seed_already_in_the_folder_is_kept_and_refused(tmp_path):
    folder = tmp_path / "run"
    folder.mkdir()
    (folder / "SEED2048.ACC").write_text("mine\n")
    with pytest.raises(rvtmatch.Failure, match="exists in the working folder already"):
        rvtmatch.run(USER_SEED / "deck.dat", USER_SEED / "freq.dat", folder,
                     seed=USER_SEED / "SEED2048.ACC")
    assert (folder / "SEED2048.ACC").read_text() == "mine\n"
