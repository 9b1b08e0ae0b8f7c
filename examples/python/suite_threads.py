"""Runs every scenario folder under RUNS (each holding deck.dat and freq.dat)
two at a time on threads, each run writing its files into its own folder.

    python suite_threads.py RUNS
"""
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import rvtmatch


def one(folder):
    folder = Path(folder)
    try:
        return folder.name, rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder)
    except rvtmatch.Failure as e:
        return folder.name, e


def main(runs):
    folders = sorted(p.resolve() for p in Path(runs).iterdir() if p.is_dir())
    failed = 0
    with ThreadPoolExecutor(max_workers=2) as pool:
        for name, result in pool.map(one, folders):
            failed += isinstance(result, Exception)
            print(name, result if isinstance(result, Exception) else result.PKA)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "runs"))
