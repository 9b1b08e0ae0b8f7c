#!/usr/bin/python3
"""Time of the response spectrum of 300 periods (0.01 to 10 s, 5 % damping)
of a 16384-sample record (the first samples of the PEER record in
tests/data/peer), called from Python, next to the same spectrum from the
command line (`rvtmatch spectrum`, process start to exit, the record read
from a file and the CSV written). Medians of ten runs.

    PYTHONPATH=build-py/python /usr/bin/python3 bench/python_spectrum.py build-py/src/rvtmatch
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


if __name__ == "__main__":
    main()
