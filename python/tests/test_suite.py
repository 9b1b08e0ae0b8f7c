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


def test_pairs_are_run_two_by_two_with_their_second_component_and_judged_by_rotd100(tmp_path):
    folder = scenario_folder(tmp_path / "in", STANDARD)
    seeds = [DATA / "suite" / f"{name}_H{c}.AT2"
             for name in ("WHITTIER_CAT", "LANDERS_IND") for c in (1, 2)]
    freqs = tmp_path / "freq40.dat"
    n = 84  # 40 a decade from 0.2 to 25 Hz, below the pairs' Nyquist frequency
    freqs.write_text("     0.020\n     0.050\n" +
                     "".join(f"{0.2 * 125 ** (k / n):10.4f}\n" for k in range(n + 1)))
    result = rvtmatch.suite(folder / "deck.dat", freqs, seeds, tmp_path / "pairs",
                            code="asce7-22", periods=(0.2, 2.0), pairs=True,
                            target="asce7-22:SDS=1.0,SD1=0.6,TL=8", baseline=True, jobs=2)
    # Two pairs: the rule's count fails, every file is written.
    assert result.status == 3 and "FAIL  at least 11 pairs: 2" in result.text, result.text
    assert "Mean RotD100 of 2 pairs / target" in result.text
    assert list(result.runs) == ["01-WHITTIER_CAT_H1", "02-LANDERS_IND_H1"]
    for label, run in result.runs.items():
        assert isinstance(run, rvtmatch.RunResult), run
        for name in ("STD.A20", "STD_2.A20"):
            assert os.path.exists(tmp_path / "pairs" / label / name)
    header = (tmp_path / "pairs" / "suite.csv").read_text().splitlines()[0]
    assert header.startswith("period_s,target_g,mean_rotd100_g,01-WHITTIER_CAT_H1_rotd100_g")
