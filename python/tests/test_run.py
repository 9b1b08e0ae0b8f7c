"""Whole runs from Python against the command line: the same files, byte for
byte, the returned arrays those of the files, and failures as exceptions."""

import concurrent.futures
import filecmp
import os
import subprocess
import sys

import numpy as np
import pytest

import rvtmatch
from conftest import DATA, SOURCE, scenario_folder

SCENARIOS = {
    "example": DATA / "scenarios" / "example",
    "standard": DATA / "scenarios" / "standard",
    **{name: DATA / "python" / name
       for name in ("k5zero", "builtin_k6_3", "user_seed", "site_layer", "paging")},
}

# The data files print samples as 6E12.5 and spectra as 6E15.7: a value read
# back differs from the float the run returns by at most half a unit in the
# last printed digit.
HISTORY_PRINTED_REL = 0.5e-4
SPECTRUM_PRINTED_REL = 0.5e-6


def command_line_run(binary, folder, flags=()):
    done = subprocess.run([binary, *flags, "deck.dat", "report.txt", "freq.dat"], cwd=folder,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done


def module_run(folder, **options):
    return rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, **options)


def assert_same_files(expected, actual):
    names = sorted(os.listdir(expected))
    assert names == sorted(os.listdir(actual))
    for name in names:
        assert filecmp.cmp(expected / name, actual / name, shallow=False), name


@pytest.mark.parametrize("scenario", sorted(SCENARIOS))
def test_run_writes_the_files_of_the_command_line_byte_for_byte(binary, tmp_path, scenario):
    cli = scenario_folder(tmp_path / "cli", SCENARIOS[scenario])
    py = scenario_folder(tmp_path / "py", SCENARIOS[scenario])
    command_line_run(binary, cli)
    result = module_run(py)
    assert_same_files(cli, py)
    assert result.files[0] == str(py / "report.txt")
    assert all(os.path.exists(f) for f in result.files)


@pytest.mark.parametrize("flags", [("--baseline",), ("--csv", "--at2", "--plot"),
                                   ("--straightforward",)])
def test_options_write_the_files_of_the_same_command_line_options(binary, tmp_path, flags):
    cli = scenario_folder(tmp_path / "cli", SCENARIOS["example"])
    py = scenario_folder(tmp_path / "py", SCENARIOS["example"])
    command_line_run(binary, cli, flags)
    module_run(py, **{flag[2:]: True for flag in flags})
    assert_same_files(cli, py)


def test_returned_arrays_are_those_of_the_files_written(tmp_path):
    folder = scenario_folder(tmp_path / "run", SCENARIOS["builtin_k6_3"])
    r = module_run(folder)
    assert r.synthesis and r.acc.dtype == np.float32
    for record, name in ((r.acc, "A"), (r.vel, "V"), (r.dis, "D")):
        path = next(f for f in r.files if os.path.splitext(f)[1].startswith("." + name))
        history = rvtmatch.read_history(path)
        assert history.npt == record.size and history.dt == pytest.approx(r.DT)
        scale = np.max(np.abs(record))
        assert np.max(np.abs(history.values - record)) <= HISTORY_PRINTED_REL * scale
    s = rvtmatch.read_spectrum(next(f for f in r.files if ".S" in os.path.basename(f)))
    np.testing.assert_allclose(s.freq, r.freq, rtol=SPECTRUM_PRINTED_REL)
    np.testing.assert_allclose(s.sa, r.td, rtol=SPECTRUM_PRINTED_REL)
    assert s.damping == pytest.approx(r.DAMP)
    rv = rvtmatch.read_spectrum(next(f for f in r.files if ".R" in os.path.basename(f)))
    np.testing.assert_allclose(rv.sa, r.rvt, rtol=SPECTRUM_PRINTED_REL)
    assert r.passes["AMAX"].size >= 1 and "Summary of the run" in r.summary


def test_summary_is_the_text_of_the_command_line_summary(binary, tmp_path):
    cli = scenario_folder(tmp_path / "cli", SCENARIOS["example"])
    py = scenario_folder(tmp_path / "py", SCENARIOS["example"])
    printed = command_line_run(binary, cli, ("--summary",)).stdout
    assert module_run(py).summary == printed


def test_a_failure_raises_the_programs_message_and_overwrites_nothing(tmp_path):
    folder = scenario_folder(tmp_path / "run", SCENARIOS["example"])
    (folder / "EX65.R03").write_text("kept\n")
    with pytest.raises(rvtmatch.Failure, match="EX65.R03"):
        module_run(folder)
    assert (folder / "EX65.R03").read_text() == "kept\n"
    with pytest.raises(rvtmatch.Failure, match="missing.dat"):
        rvtmatch.run(folder / "missing.dat", folder / "freq.dat", tmp_path / "other")


def test_an_unknown_option_is_refused_before_the_run(tmp_path):
    with pytest.raises(TypeError, match="no_such_option"):
        rvtmatch.run("deck.dat", "freq.dat", tmp_path, no_such_option=True)
    assert not any(tmp_path.iterdir())


def test_runs_in_threads_keep_to_their_folders_and_leave_the_current_directory(tmp_path):
    here = os.getcwd()
    folders = [scenario_folder(tmp_path / f"run{k}", SCENARIOS["example"]) for k in range(4)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(module_run, folders))
    assert os.getcwd() == here
    for folder, result in zip(folders[1:], results[1:]):
        assert_same_files(folders[0], folder)
        np.testing.assert_array_equal(result.acc, results[0].acc)


def test_a_seed_given_is_copied_into_the_working_folder(tmp_path):
    scenario = SCENARIOS["user_seed"]
    folder = tmp_path / "run"
    result = rvtmatch.run(scenario / "deck.dat", scenario / "freq.dat", folder,
                          seed=scenario / "SEED2048.ACC")
    assert (folder / "SEED2048.ACC").read_bytes() == (scenario / "SEED2048.ACC").read_bytes()
    assert result.acc.size > 0


def test_the_python_example_matches_and_plots(tmp_path):
    folder = tmp_path / "match"
    script = SOURCE / "examples" / "python" / "match_code_spectrum.py"
    done = subprocess.run([sys.executable, str(script), str(folder)],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert (folder / "match.png").stat().st_size > 0
