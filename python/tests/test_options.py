"""run()'s options against the command line's, the result's fields against
the program's summary, and the program's warnings as Python warnings."""

import inspect
import pathlib
import re
import subprocess
import warnings

import numpy as np
import pytest

import rvtmatch
from conftest import DATA, scenario_folder

EXAMPLE = DATA / "scenarios" / "example"
WARNING_PREFIX = "rvtmatch: warning: "


def command_line(binary, folder, flags=()):
    done = subprocess.run([binary, *flags, "deck.dat", "report.txt", "freq.dat"], cwd=folder,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done


def quiet_run(folder, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", rvtmatch.RunWarning)
        return rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, **options)


def test_run_takes_every_option_the_command_line_help_lists(binary):
    shown = subprocess.run([binary, "--help"], capture_output=True, text=True, check=True).stdout
    options = set(re.findall(r"^  (--[a-z0-9-]+)", shown, re.MULTILINE)) - {"--help", "--version"}
    keywords = {name for name, p in inspect.signature(rvtmatch.run).parameters.items()
                if p.kind is inspect.Parameter.KEYWORD_ONLY}
    assert keywords == {o[2:].replace("-", "_") for o in options}
    for keyword in keywords:
        assert keyword in rvtmatch.run.__doc__


@pytest.mark.parametrize("flags, options", [
    (("--summary", "--match-range", "0.1,1"), dict(summary=True, match_range=(0.1, 1.0))),
    (("--summary", "--match-range=0.2,2", "--baseline"),
     dict(summary=True, match_range=[0.2, 2], baseline=True)),
    (("--summary", "--preserve-seed"), dict(summary=True, preserve_seed=True)),
])
def test_summary_and_match_range_print_what_the_command_line_prints(binary, tmp_path, capsys,
                                                                   flags, options):
    cli = scenario_folder(tmp_path / "cli", EXAMPLE)
    py = scenario_folder(tmp_path / "py", EXAMPLE)
    printed = command_line(binary, cli, flags).stdout
    capsys.readouterr()
    result = quiet_run(py, **options)
    assert capsys.readouterr().out == printed
    assert result.summary == printed


def test_the_match_statistics_cover_the_periods_of_the_range(tmp_path):
    result = quiet_run(scenario_folder(tmp_path / "py", EXAMPLE), summary=True,
                       match_range=(0.1, 1.0))
    period = 1.0 / result.freq.astype(np.float64)
    inside = (period >= 0.1 * (1 - 1e-6)) & (period <= 1.0 * (1 + 1e-6)) & ~np.isnan(result.ratio)
    assert result.match["count"] == np.count_nonzero(inside) > 0
    assert result.match["min"] == result.ratio[inside].min()
    assert result.match["max"] == result.ratio[inside].max()
    assert f"over {result.match['count']} oscillators, periods 0.1 to 1 s" in result.summary


@pytest.mark.parametrize("options, error, message", [
    (dict(match_range=(0.1, 1.0)), ValueError, "match_range limits the match of summary or check"),
    (dict(summary=True, match_range=(1.0, 0.1)), ValueError, "0 < TMIN < TMAX"),
    (dict(summary=True, match_range=(0.0, 1.0)), ValueError, "0 < TMIN < TMAX"),
    (dict(summary=True, match_range=(0.1, np.inf)), ValueError, "0 < TMIN < TMAX"),
    (dict(summary=True, match_range=(0.1, 1.0, 2.0)), ValueError, "pair"),
    (dict(summary=True, match_range="0.1,1"), TypeError, "match_range"),
    (dict(baseline="no"), TypeError, "baseline must be True or False"),
    (dict(csv=1), TypeError, "csv must be True or False"),
    (dict(plot=None), TypeError, "plot must be True or False"),
    (dict(no_such_option=True), TypeError, "no_such_option"),
    (dict(help=True), TypeError, "help"),
])
def test_options_are_checked_as_the_command_line_checks_them(tmp_path, options, error, message):
    folder = scenario_folder(tmp_path / "py", EXAMPLE)
    before = sorted(p.name for p in folder.iterdir())
    with pytest.raises(error, match=message):
        rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, **options)
    assert sorted(p.name for p in folder.iterdir()) == before


def test_a_numpy_bool_is_a_flag(tmp_path):
    result = quiet_run(scenario_folder(tmp_path / "py", EXAMPLE), baseline=np.True_)
    assert result.baseline


def test_the_result_carries_every_field_of_the_programs_results(tmp_path):
    result = quiet_run(scenario_folder(tmp_path / "py", EXAMPLE))
    names = [name for name, _ in rvtmatch._rvtmatch.RESULT_FIELDS]
    assert len(names) == len(set(names))
    for name in names + ["match", "summary"]:
        assert hasattr(result, name), name
        assert f"    {name}: " in rvtmatch.RunResult.__doc__
    assert set(result.passes) == {"AMAX", "ARMS", "PFEA", "PFZA", "VMAX", "VRMS", "PFEV", "PFZV"}


@pytest.mark.parametrize("preserve_seed", [False, True])
def test_the_seeds_character_fields_are_those_the_summary_prints(tmp_path, preserve_seed):
    r = quiet_run(scenario_folder(tmp_path / "py", EXAMPLE), preserve_seed=preserve_seed)
    assert r.preserve_seed is preserve_seed
    assert r.seed_duration > 0 and r.record_duration > 0
    assert r.seed_arias > 0 and r.record_arias > 0
    assert 0 <= r.husid_gap <= 1
    assert (f"5-95 % duration seed {r.seed_duration:.3f} s, "
            f"record {r.record_duration:.3f} s") in r.summary
    assert f"Arias intensity seed {r.seed_arias:.4g} m/s, record {r.record_arias:.4g} m/s" \
        in r.summary
    assert f"Husid curves {r.husid_gap:.3f}" in r.summary
    assert f"ends at {r.rest_end_velocity:.4g} cm/s, {r.rest_end_displacement:.4g} cm" \
        in r.summary


@pytest.mark.parametrize("scenario, flags", [
    (EXAMPLE, ()),
    (EXAMPLE, ("--baseline",)),
    (DATA / "python" / "builtin_k6_3", ()),
])
def test_warnings_are_those_the_command_line_prints_as_run_warnings(binary, tmp_path, scenario,
                                                                    flags):
    cli = scenario_folder(tmp_path / "cli", scenario)
    py = scenario_folder(tmp_path / "py", scenario)
    stderr = command_line(binary, cli, flags).stderr
    printed = [line[len(WARNING_PREFIX):] for line in stderr.splitlines()
               if line.startswith(WARNING_PREFIX)]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = rvtmatch.run(py / "deck.dat", py / "freq.dat", py,
                              **{flag[2:]: True for flag in flags})
    issued = [w for w in caught if issubclass(w.category, rvtmatch.RunWarning)]
    assert [str(w.message) for w in issued] == printed == result.warnings
    assert all(w.filename == __file__ for w in issued)
    assert issubclass(rvtmatch.RunWarning, UserWarning)


def test_the_drift_warning_of_a_run_reaches_python(tmp_path):
    folder = scenario_folder(tmp_path / "py", EXAMPLE)
    with pytest.warns(rvtmatch.RunWarning, match="--baseline writes records that start and end"):
        result = rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder)
    assert len(result.warnings) == 1


def test_warnings_as_errors_stop_the_call_after_the_run(tmp_path):
    folder = scenario_folder(tmp_path / "py", EXAMPLE)
    with warnings.catch_warnings():
        warnings.simplefilter("error", rvtmatch.RunWarning)
        with pytest.raises(rvtmatch.RunWarning):
            rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder)
    assert (folder / "report.txt").exists()


@pytest.mark.parametrize("target", ["ec8:ag=0.25,ground=C,type=1", "table"])
def test_a_target_writes_the_report_the_command_line_writes(binary, tmp_path, target):
    cli = scenario_folder(tmp_path / "cli", EXAMPLE)
    py = scenario_folder(tmp_path / "py", EXAMPLE)
    if target == "table":
        table = tmp_path / "target.txt"
        table.write_text("0 0.3\n0.05 0.5\n0.2 0.75\n1.0 0.4\n4.0 0.05\n")
        # Relative to the current directory for Python, as deck and freqs are.
        target = str(table)
    command_line(binary, cli, ("--target", target))
    quiet_run(py, target=target)
    assert (py / "report.txt").read_text() == (cli / "report.txt").read_text()
    assert "DESIGN (TARGET) RESPONSE SPECTRUM" in (py / "report.txt").read_text()


def test_a_target_that_no_code_defines_is_a_value_error(tmp_path):
    with pytest.raises(ValueError, match="ground"):
        quiet_run(scenario_folder(tmp_path / "py", EXAMPLE), target="ec8:ag=0.25,ground=Z")


def test_files_that_options_name_are_found_from_the_current_directory(binary, tmp_path,
                                                                     monkeypatch):
    # A target table and a minimum PSD given by relative names are the
    # caller's files, as deck and freqs are, not the working folder's.
    here = tmp_path / "here"
    here.mkdir()
    (here / "target.txt").write_text("0 0.3\n0.05 0.5\n0.2 0.75\n1.0 0.4\n4.0 0.05\n")
    (here / "psd.txt").write_text("0.1 1.0\n100 1.0\n")
    cli = scenario_folder(tmp_path / "cli", EXAMPLE)
    done = subprocess.run([binary, "--target", str(here / "target.txt"), "--check", "srp371",
                           "--min-psd", str(here / "psd.txt"), "deck.dat", "report.txt",
                           "freq.dat"], cwd=cli, capture_output=True, text=True)
    assert done.returncode == 3, done.stderr
    py = scenario_folder(tmp_path / "py", EXAMPLE)
    monkeypatch.chdir(here)
    result = quiet_run(py, target="target.txt", check="srp371",
                       min_psd=pathlib.Path("..", "here", "psd.txt"))
    assert result.check["psd_checked"] and not result.check["psd_passed"]
    assert (py / "report.txt").read_text() == (cli / "report.txt").read_text()
