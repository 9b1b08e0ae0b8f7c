"""Runs every scenario folder under RUNS (each holding deck.dat and freq.dat)
on a Dask cluster, each run writing its files into its own folder.

    pip install "rvtmatch[dask]"     # from a clone: pip install ".[dask]"
    python suite_dask.py RUNS [SCHEDULER]

Without SCHEDULER a LocalCluster of two worker processes stands for a real
cluster; with one (e.g. tcp://scheduler:8786) every worker needs the package
and the folders on a shared file system. The folders are passed as absolute
paths, since a worker need not start in this script's working directory, and
the cluster is started under the main guard, since its worker processes
import this script again.
"""
import sys
from pathlib import Path

import rvtmatch


def one(folder):
    folder = Path(folder)
    try:
        return folder.name, rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder)
    except rvtmatch.Failure as e:
        return folder.name, e


def main(runs, scheduler=None):
    from dask.distributed import Client, LocalCluster

    folders = sorted(str(p.resolve()) for p in Path(runs).iterdir() if p.is_dir())
    if scheduler:
        client = Client(scheduler)
    else:
        client = Client(LocalCluster(n_workers=2, threads_per_worker=1, processes=True))
    failed = 0
    with client:
        for name, result in client.gather(client.map(one, folders)):
            failed += isinstance(result, Exception)
            print(name, result if isinstance(result, Exception) else result.PKA)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]) if len(sys.argv) > 1 else main("runs"))
