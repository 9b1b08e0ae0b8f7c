"""The acceptance check from Python: the verdict in the results, the same
files as the command line writes, and the check's arguments refused as the
command line refuses them."""

import subprocess

import pytest

import rvtmatch
from conftest import DATA, scenario_folder

EXAMPLE = DATA / "scenarios" / "example"


def module_run(folder, **options):
    return rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, **options)


def test_a_failed_check_is_a_verdict_in_the_results_with_the_files_of_the_command_line(
        binary, tmp_path):
    cli = scenario_folder(tmp_path / "cli", EXAMPLE)
    done = subprocess.run([binary, "--check", "srp371", "deck.dat", "report.txt", "freq.dat"],
                          cwd=cli, capture_output=True, text=True)
    assert done.returncode == 3, done.stderr
    py = scenario_folder(tmp_path / "py", EXAMPLE)
    r = module_run(py, check="srp371")
    assert r.check["name"] == "srp371" and not r.check["passed"]
    assert r.check["points"] == 271 and r.check["lo_hz"] == pytest.approx(0.1)
    assert r.check["below_band"] and r.check["min_ratio"] < 0.9
    assert r.check["text"] in done.stderr
    assert r.check["ratio"].size == 271 and r.check["ratio"].min() == pytest.approx(
        r.check["min_ratio"])
    for name in ("report.txt", "EX65.A06", "EX65.S06"):
        assert (py / name).read_bytes() == (cli / name).read_bytes(), name


def test_a_band_wide_enough_passes_and_no_check_gives_none(tmp_path):
    r = module_run(scenario_folder(tmp_path / "wide", EXAMPLE), check="band", band=(0.5, 2.0))
    assert r.check["passed"] and r.check["band"] == (0.5, 2.0)
    assert module_run(scenario_folder(tmp_path / "none", EXAMPLE)).check is None


@pytest.mark.parametrize("arguments, says", [
    ({"check": "tight"}, "check wants the name of a check, band or srp371"),
    ({"band": (0.9, 1.3)}, "band sets the limits of check band"),
    ({"check": "band", "band": (1.3, 0.9)}, "band wants two ratios LO,HI with 0 < LO < HI"),
    ({"check": "band", "min_psd": "psd.txt"}, "min_psd is a criterion of check srp371"),
])
def test_check_arguments_are_refused_before_the_run(tmp_path, arguments, says):
    folder = scenario_folder(tmp_path / "run", EXAMPLE)
    with pytest.raises(ValueError, match=says):
        module_run(folder, **arguments)
    assert not (folder / "report.txt").exists()
