"""The response spectrum from Python against `rvtmatch spectrum` and PEER's
published values; the readers; the interpreter lock released."""

import csv
import io
import subprocess
import threading
import time

import numpy as np
import pytest

import rvtmatch
from rvtmatch import _rvtmatch as _core
from conftest import DATA, PEER_RECORD

# PEER publishes PSA to seven significant digits from its own integration of
# the same samples; the exact oscillator agrees to better than this.
PUBLISHED_REL = 1e-4


def command_line_spectrum(binary, tmp_path, args):
    done = subprocess.run([binary, "spectrum", str(PEER_RECORD), *args], cwd=tmp_path,
                          capture_output=True, text=True, check=True)
    return list(csv.reader(io.StringIO(done.stdout)))[1:]


def printed(values):
    return ["%.9g" % v for v in values]


@pytest.mark.parametrize("damping", [5.0, 2.0, 0.0])
def test_spectrum_prints_the_command_lines_nine_digits(binary, tmp_path, damping):
    periods = np.logspace(-2, 1, 37)
    (tmp_path / "periods.txt").write_text("".join(repr(float(t)) + "\n" for t in periods))
    rows = command_line_spectrum(binary, tmp_path,
                                 ["--periods", "periods.txt", "--damping", repr(damping)])
    record = rvtmatch.read_at2(PEER_RECORD)
    s = rvtmatch.response_spectrum(record.acc, record.dt, periods=periods, damping=damping)
    for column, values in ((0, s.freqs), (1, s.periods), (2, s.psa), (3, s.psv), (4, s.sd)):
        assert [row[column] for row in rows] == printed(values)


def test_several_dampings_in_one_call_print_the_command_lines_rows(binary, tmp_path):
    periods = np.logspace(-2, 1, 23)
    (tmp_path / "periods.txt").write_text("".join(repr(float(t)) + "\n" for t in periods))
    rows = command_line_spectrum(binary, tmp_path,
                                 ["--periods", "periods.txt", "--damping", "0,2,5,10"])
    record = rvtmatch.read_at2(PEER_RECORD)
    s = rvtmatch.response_spectrum(record.acc, record.dt, periods=periods,
                                   damping=[0.0, 2.0, 5.0, 10.0])
    assert len(rows) == 4 * 23
    for row, damping in enumerate((0.0, 2.0, 5.0, 10.0)):
        mine = rows[23 * row:23 * (row + 1)]
        assert {line[0] for line in mine} == {"%.9g" % damping}
        for column, values in ((3, s.psa[row]), (4, s.psv[row]), (5, s.sd[row])):
            assert [line[column] for line in mine] == printed(values)


def test_default_oscillators_are_those_of_the_command(binary, tmp_path):
    rows = command_line_spectrum(binary, tmp_path, [])
    record = rvtmatch.read_at2(PEER_RECORD)
    s = rvtmatch.response_spectrum(record.acc, record.dt)
    assert [row[0] for row in rows] == printed(s.freqs)
    assert [row[2] for row in rows] == printed(s.psa)


def test_psa_agrees_with_the_values_peer_publishes():
    table = np.genfromtxt(DATA / "peer" / "psa_5pct_13849090.tsv", comments="#",
                          usecols=(2, 3))
    record = rvtmatch.read_at2(PEER_RECORD)
    s = rvtmatch.response_spectrum(record.acc, record.dt, periods=table[:, 0])
    assert len(table) == 111
    np.testing.assert_allclose(s.psa, table[:, 1], rtol=PUBLISHED_REL)


def test_several_dampings_give_one_row_each_equal_to_single_calls():
    record = rvtmatch.read_at2(PEER_RECORD)
    freqs = [0.5, 2.0, 10.0, 50.0]
    both = rvtmatch.response_spectrum(record.acc, record.dt, freqs=freqs, damping=[2.0, 5.0])
    assert both.psa.shape == (2, 4)
    for row, damping in enumerate((2.0, 5.0)):
        one = rvtmatch.response_spectrum(record.acc, record.dt, freqs=freqs, damping=damping)
        np.testing.assert_array_equal(both.psa[row], one.psa)
        np.testing.assert_array_equal(both.sd[row], one.sd)
    assert np.all(both.psa[0] > both.psa[1])  # less damping, larger response


@pytest.mark.parametrize("kwargs, message", [
    (dict(periods=[1.0], freqs=[1.0]), "not both"),
    (dict(periods=[0.0]), "periods"),
    (dict(freqs=[np.nan]), "freqs"),
    (dict(damping=100.0), "damping"),
    (dict(dt=0.0), "dt"),
])
def test_arguments_outside_the_definition_are_refused(kwargs, message):
    args = dict(acc=np.zeros(8), dt=0.01)
    args.update(kwargs)
    with pytest.raises(ValueError, match=message):
        rvtmatch.response_spectrum(**args)


def test_readers_of_records_agree_and_plain_numbers_need_a_time_step(tmp_path):
    peer = rvtmatch.read_at2(PEER_RECORD)
    assert peer.acc.size == 16396 and peer.dt == 0.005
    plain = tmp_path / "plain.txt"
    plain.write_text("\n".join(repr(float(a)) for a in peer.acc[:100]) + "\n")
    read = rvtmatch.read_record(plain, dt=0.005)
    np.testing.assert_array_equal(read.acc, peer.acc[:100])
    with pytest.raises(rvtmatch.Failure, match="plain.txt"):
        rvtmatch.read_record(plain)
    with pytest.raises(rvtmatch.Failure, match="not a PEER"):
        rvtmatch.read_at2(plain)


def test_read_record_takes_time_columns_comments_and_units_as_the_command_does(tmp_path):
    peer = rvtmatch.read_at2(PEER_RECORD)
    timed = tmp_path / "timed.txt"
    timed.write_text("# t (s)  a (cm/s2)\n\n" + "".join(
        "%.3f %r\n" % (0.005 * i, float(a) * 981.0) for i, a in enumerate(peer.acc[:50])))
    read = rvtmatch.read_record(timed, units="cm/s2")
    assert read.dt == 0.005
    np.testing.assert_array_equal(read.acc, peer.acc[:50] * 981.0 / 981.0)
    with pytest.raises(rvtmatch.Failure, match="--dt given for .*timed.txt"):
        rvtmatch.read_record(timed, dt=0.005)
    with pytest.raises(ValueError, match="units"):
        rvtmatch.read_record(timed, units="gal")


PAIRS = [("RSN8883_14383980_13849360.AT2", "RSN8883_14383980_13849090.AT2"),
         ("RSN8884_14383980_13873360.AT2", "RSN8884_14383980_13873090.AT2")]


def published_psa():
    """PEER's published 5 % PSA (g) by component file: periods, values."""
    table = {}
    with open(DATA / "peer" / "psa_5pct.tsv") as text:
        for line in text:
            if line.startswith("#") or not line.strip():
                continue
            _, name, period, psa = line.split()
            table.setdefault(name, ([], []))
            table[name][0].append(float(period))
            table[name][1].append(float(psa))
    return {name: (np.array(t), np.array(v)) for name, (t, v) in table.items()}


@pytest.mark.parametrize("h1, h2", PAIRS)
def test_rotd_prints_the_command_lines_digits_for_each_pair(binary, tmp_path, h1, h2):
    periods = np.logspace(-2, 1, 37)
    (tmp_path / "periods.txt").write_text("".join(repr(float(t)) + "\n" for t in periods))
    done = subprocess.run([binary, "spectrum", str(DATA / "peer" / h1), str(DATA / "peer" / h2),
                           "--periods", "periods.txt", "--damping", "2,5"], cwd=tmp_path,
                          capture_output=True, text=True, check=True)
    rows = list(csv.reader(io.StringIO(done.stdout)))
    assert rows[0] == ["damping_percent", "frequency_hz", "period_s", "psa_h1_g", "psa_h2_g",
                       "rotd50_g", "rotd100_g"]
    r = rvtmatch.rotd(rvtmatch.read_at2(DATA / "peer" / h1), rvtmatch.read_at2(DATA / "peer" / h2),
                      periods=periods, damping=[2.0, 5.0])
    assert r.rotd50.shape == (2, 37)
    for row, damping in enumerate((2.0, 5.0)):
        mine = rows[1 + 37 * row:1 + 37 * (row + 1)]
        assert {line[0] for line in mine} == {"%.9g" % damping}
        for column, values in ((1, r.freqs), (2, r.periods), (3, r.psa1[row]), (4, r.psa2[row]),
                               (5, r.rotd50[row]), (6, r.rotd100[row])):
            assert [line[column] for line in mine] == printed(values)


@pytest.mark.parametrize("h1, h2", PAIRS)
def test_rotd_of_the_peer_pairs_keeps_each_published_psa_and_rotd100_above_rotd50(h1, h2):
    published = published_psa()
    periods, psa1 = published[h1]
    _, psa2 = published[h2]
    r = rvtmatch.rotd(rvtmatch.read_at2(DATA / "peer" / h1), rvtmatch.read_at2(DATA / "peer" / h2),
                      periods=periods)
    np.testing.assert_allclose(r.psa1, psa1, rtol=PUBLISHED_REL)
    np.testing.assert_allclose(r.psa2, psa2, rtol=PUBLISHED_REL)
    assert np.all(r.rotd100 >= r.rotd50)
    assert np.all(r.rotd100 >= r.psa1)  # the angle 0 is the first component
    assert np.all(r.rotd50 > 0)


def test_rotd_of_arrays_with_their_step_equals_rotd_of_the_records():
    h1, h2 = (rvtmatch.read_at2(DATA / "peer" / name) for name in PAIRS[0])
    periods = [0.02, 0.3, 3.0]
    of_records = rvtmatch.rotd(h1, h2, periods=periods)
    of_arrays = rvtmatch.rotd(h1.acc, h2.acc, h1.dt, periods)
    np.testing.assert_array_equal(of_arrays.rotd50, of_records.rotd50)
    np.testing.assert_array_equal(of_arrays.rotd100, of_records.rotd100)


def test_rotd_of_unequal_lengths_uses_the_common_length_and_warns():
    h1, h2 = (rvtmatch.read_at2(DATA / "peer" / name) for name in PAIRS[0])
    periods = [0.1, 1.0]
    with pytest.warns(rvtmatch.RunWarning, match="acc1 has 16396 samples and acc2 16000"):
        cut = rvtmatch.rotd(h1.acc, h2.acc[:16000], 0.005, periods)
    same = rvtmatch.rotd(h1.acc[:16000], h2.acc[:16000], 0.005, periods)
    np.testing.assert_array_equal(cut.rotd50, same.rotd50)


@pytest.mark.parametrize("args, message", [
    (dict(acc1=rvtmatch.Record(np.zeros(8), 0.01), acc2=rvtmatch.Record(np.zeros(8), 0.02)),
     r"the components of a pair need the same time step: acc1 has DT = 0\.01 s, acc2 0\.02 s"),
    (dict(acc1=np.zeros(1), acc2=np.zeros(8), dt=0.01),
     r"the record acc1 has 1 sample\(s\); at least two are needed"),
    (dict(acc1=np.zeros(8), acc2=np.zeros(0), dt=0.01),
     r"the record acc2 has 0 sample\(s\); at least two are needed"),
    (dict(acc1=np.zeros(8), acc2=np.zeros(8), dt=1.0, periods=[1e-4]),
     r"the oscillator of period 0\.0001 s needs more than 10000 sub-steps"),
    (dict(acc1=np.tile([1e308, -1e308], 4), acc2=np.zeros(8), dt=0.01, periods=[100.0]),
     r"oscillator of 0\.01 Hz \(5 % damping\) to acc1 and acc2 is not finite"),
])
def test_rotd_refuses_what_the_command_refuses_with_its_message(args, message):
    args.setdefault("periods", [1.0])
    with pytest.raises(rvtmatch.Failure, match=message):
        rvtmatch.rotd(**args)


@pytest.mark.parametrize("args, message", [
    (dict(acc1=np.zeros(8), acc2=np.zeros(8)), "dt"),
    (dict(acc1=rvtmatch.Record(np.zeros(8), 0.01), acc2=np.zeros(8), dt=0.02), "a Record"),
    (dict(acc1=np.zeros(8), acc2=np.zeros(8), dt=0.01, damping=-1.0), "damping"),
    (dict(acc1=np.zeros(8), acc2=np.zeros((2, 4)), dt=0.01), "acc2"),
])
def test_rotd_arguments_outside_the_definition_are_refused(args, message):
    with pytest.raises(ValueError, match=message):
        rvtmatch.rotd(**args, periods=[1.0])


def test_response_spectrum_refuses_a_single_sample_with_the_commands_message():
    with pytest.raises(rvtmatch.Failure, match=r"the record acc has 1 sample\(s\)"):
        rvtmatch.response_spectrum(np.zeros(1), 0.01, periods=[1.0])


def long_spectrum(record):
    # Some tens of milliseconds, so that the middle of the call spans many
    # of the system's scheduling slices even on a loaded machine.
    return rvtmatch.response_spectrum(record.acc, record.dt, periods=np.logspace(-2, 1, 1500))


def test_python_runs_while_a_spectrum_is_computed():
    # With the lock held during the computation the main thread could not
    # run at all in the middle half of the call; without it, it runs there
    # whenever the system gives it a core.
    record = rvtmatch.read_at2(PEER_RECORD)
    span = {}

    def work():
        span["start"] = time.perf_counter()
        long_spectrum(record)
        span["end"] = time.perf_counter()

    worker = threading.Thread(target=work)
    ticks = []
    worker.start()
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    quarter = (span["end"] - span["start"]) / 4
    middle = [t for t in ticks if span["start"] + quarter < t < span["end"] - quarter]
    assert len(middle) > 0


def test_two_threads_compute_spectra_at_the_same_time():
    # The extension records when each computation without the lock began
    # and ended: with the lock held the second call could only begin after
    # the first ended. Two threads started together overlap, unless the
    # system happens to run one of them only after the other has finished;
    # a few attempts rule that out. Each computation (a record four times
    # the PEER one, 1000 periods) lasts tens of milliseconds, several
    # scheduling slices, so that a loaded machine cannot run one whole before
    # the other begins.
    record = rvtmatch.read_at2(PEER_RECORD)
    record = rvtmatch.Record(np.tile(record.acc, 4), record.dt)
    freqs = 1.0 / np.logspace(-2, 1, 1000)
    for _ in range(5):
        spans = [None, None]
        barrier = threading.Barrier(2)

        def work(k):
            barrier.wait()
            spans[k] = _core.response_spectrum(record.acc, record.dt, None, freqs, 5.0)[4:]

        threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        overlap = min(spans[0][1], spans[1][1]) - max(spans[0][0], spans[1][0])
        if overlap > 0:
            break
    assert overlap > 0


def test_a_failure_carries_the_file_and_the_line_it_was_found_in(tmp_path):
    plain = tmp_path / "plain.txt"
    plain.write_text("0.1\n0.2\n0.3 x\n")
    with pytest.raises(rvtmatch.Failure) as caught:
        rvtmatch.read_record(plain, dt=0.01)
    assert str(caught.value) == f"unreadable sample 'x' in line 3 of {plain}"
    assert (caught.value.file, caught.value.line, caught.value.record) == (str(plain), 3, None)
