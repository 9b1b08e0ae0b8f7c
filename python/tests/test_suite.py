"""suite(): the command's folders and verdict, the runs made here or by a
Dask cluster."""
import os

import pytest

import rvtmatch
from conftest import DATA, scenario_folder

STANDARD = DATA / "scenarios" / "standard"
SEEDS = [DATA / "suite" / f"{name}.AT2"
         for name in ("PTMUGU_PHN_H1", "COYOTELK_G04_H1", "LOMAP_SFS_H1")]
EC8 = "ec8:ag=0.25,ground=C,type=1"


def test_a_suite_of_three_records_meets_the_ec8_rule_with_the_runs_results(tmp_path):
    folder = scenario_folder(tmp_path / "in", STANDARD)
    result = rvtmatch.suite(folder / "deck.dat", folder / "freq.dat", SEEDS, tmp_path / "suite",
                            code="ec8", periods=(0.1, 1.0), target=EC8, baseline=True, jobs=2)
    assert result.status == 0 and result.passed, result.text
    assert "Verdict: the suite meets ec8" in result.text
    assert list(result.runs) == ["01-PTMUGU_PHN_H1", "02-COYOTELK_G04_H1", "03-LOMAP_SFS_H1"]
    for label, run in result.runs.items():
        assert isinstance(run, rvtmatch.RunResult), run
        assert os.path.exists(tmp_path / "suite" / label / "STD.A20")
    for name in ("suite.txt", "suite.csv", "suite.svg"):
        assert (tmp_path / "suite" / name).exists()


def test_two_records_fail_the_rule_and_an_unreadable_seed_is_a_failed_run(tmp_path):
    folder = scenario_folder(tmp_path / "in", STANDARD)
    result = rvtmatch.suite(folder / "deck.dat", folder / "freq.dat", SEEDS[:2], tmp_path / "two",
                            code="ec8", periods=(0.1, 1.0), target=EC8)
    assert result.status == 3 and "FAIL  at least 3 records: 2" in result.text
    broken = tmp_path / "broken.AT2"
    broken.write_text("not a record\n")
    result = rvtmatch.suite(folder / "deck.dat", folder / "freq.dat", [broken, SEEDS[0]],
                            tmp_path / "broken", target=EC8)
    assert result.status == 1
    assert isinstance(result.runs["01-broken"], rvtmatch.Failure)


def test_asce7_22_asks_for_pairs(tmp_path):
    folder = scenario_folder(tmp_path / "in", STANDARD)
    with pytest.raises(ValueError, match="--pairs"):
        rvtmatch.suite(folder / "deck.dat", folder / "freq.dat", SEEDS, tmp_path / "s",
                       code="asce7-22", periods=(0.1, 1.0))


def test_the_runs_of_a_suite_go_to_the_workers_of_a_dask_client(tmp_path):
    distributed = pytest.importorskip("dask.distributed")
    folder = scenario_folder(tmp_path / "in", STANDARD)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False) as cluster, \
            distributed.Client(cluster) as client:
        result = rvtmatch.suite(folder / "deck.dat", folder / "freq.dat", SEEDS,
                                tmp_path / "suite", code="ec8", periods=(0.1, 1.0), target=EC8,
                                client=client)
    assert result.status == 0, result.text
    assert all(isinstance(r, rvtmatch.RunResult) for r in result.runs.values())
