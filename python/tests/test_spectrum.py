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


def test_rotd_says_it_is_not_available_yet():
    with pytest.raises(NotImplementedError, match="RotD50"):
        rvtmatch.rotd(np.zeros(8), np.zeros(8), 0.01, [1.0])


def long_spectrum(record):
    return rvtmatch.response_spectrum(record.acc, record.dt, periods=np.logspace(-2, 1, 150))


def test_python_runs_while_a_spectrum_is_computed():
    # With the lock held during the computation the main thread could not
    # run at all in the middle half of the call.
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
    assert len(middle) > 100


def test_two_threads_compute_spectra_at_the_same_time():
    # The extension records when each computation without the lock began
    # and ended: with the lock held the second call could only begin after
    # the first ended. Two threads started together overlap, unless the
    # system happens to run one of them only after the other has finished;
    # a few attempts rule that out.
    record = rvtmatch.read_at2(PEER_RECORD)
    freqs = 1.0 / np.logspace(-2, 1, 150)
    for _ in range(5):
        spans = [None, None]
        barrier = threading.Barrier(2)

        def work(k):
            barrier.wait()
            spans[k] = _core.response_spectrum(record.acc, record.dt, freqs, np.array([0.05]))[3:]

        threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        overlap = min(spans[0][1], spans[1][1]) - max(spans[0][0], spans[1][0])
        if overlap > 0:
            break
    assert overlap > 0
