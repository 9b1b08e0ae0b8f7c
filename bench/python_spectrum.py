#!/usr/bin/env python3
"""Time of the response spectrum of 300 periods (0.01 to 10 s, 5 % damping)
of a 16384-sample record (the first samples of the PEER record in
tests/data/peer), called from Python, next to the same spectrum from the
command line (`rvtmatch spectrum`, process start to exit, the record read
from a file and the CSV written) and, where pyrotd is installed, next to
pyrotd's frequency-domain spectrum on two processes. Medians of ten runs;
the time of `import rvtmatch` in a fresh interpreter. A benchmark, not a
test: run it on a quiet machine.

    python3 -m venv v && v/bin/pip install . pyrotd
    v/bin/python bench/python_spectrum.py [v/bin/rvtmatch]
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import rvtmatch

REPEATS = 10
HERE = os.path.dirname(os.path.abspath(__file__))


def median_seconds(call):
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "rvtmatch"
    record = rvtmatch.read_at2(os.path.join(HERE, "..", "tests", "data", "peer",
                                            "RSN8883_14383980_13849090.AT2"))
    acc = np.ascontiguousarray(record.acc[:16384])
    periods = np.logspace(-2, 1, 300)
    rvtmatch.response_spectrum(acc, record.dt, periods=periods)
    python = median_seconds(lambda: rvtmatch.response_spectrum(acc, record.dt, periods=periods))
    with tempfile.TemporaryDirectory() as folder:
        rec = os.path.join(folder, "record.txt")
        per = os.path.join(folder, "periods.txt")
        np.savetxt(rec, acc, fmt="%.17g")
        np.savetxt(per, periods, fmt="%.17g")
        args = [binary, "spectrum", rec, "--dt", repr(record.dt), "--periods", per]
        command = median_seconds(
            lambda: subprocess.run(args, check=True, stdout=subprocess.DEVNULL))
    print(f"response spectrum, 300 periods x 16384 samples, 5 % damping (medians of {REPEATS})")
    print(f"  from Python (rvtmatch.response_spectrum):   {python * 1e3:8.2f} ms")
    print(f"  command line (rvtmatch spectrum, whole run): {command * 1e3:8.2f} ms")
    compare_pyrotd(acc, record.dt, periods, python)
    importing = median_seconds(
        lambda: subprocess.run([sys.executable, "-c", "import rvtmatch"], check=True))
    bare = median_seconds(lambda: subprocess.run([sys.executable, "-c", "pass"], check=True))
    print(f"  import rvtmatch in a fresh interpreter:      {(importing - bare) * 1e3:8.2f} ms"
          f" (beyond the interpreter's own start, {bare * 1e3:.1f} ms)")


def compare_pyrotd(acc, dt, periods, ours_seconds):
    try:
        import pyrotd
    except ImportError:
        print("  pyrotd: not installed (pip install pyrotd)")
        return
    pyrotd.processes = 2  # both cores, as ours uses them
    freqs = 1.0 / periods
    theirs = pyrotd.calc_spec_accels(dt, acc, freqs, 0.05).spec_accel
    seconds = median_seconds(lambda: pyrotd.calc_spec_accels(dt, acc, freqs, 0.05))
    ours = rvtmatch.response_spectrum(acc, dt, periods=periods).psa
    differ = np.max(np.abs(theirs / ours - 1.0))
    print(f"  pyrotd {pyrotd.__version__} (calc_spec_accels, 2 processes): {seconds * 1e3:8.2f} ms,"
          f" {seconds / ours_seconds:.0f} times ours; PSA differs by up to {differ * 100:.2f} %")


if __name__ == "__main__":
    main()
