"""The README's suite scripts, run as a user runs them: as scripts, from
another folder, against the installed package; each gives the files of the
command line byte for byte. The README shows the scripts as they stand in
examples/python."""

import os
import subprocess
import sys

import pytest

from conftest import SOURCE, scenario_folder
from test_run import assert_same_files, command_line_run

EXAMPLES = SOURCE / "examples" / "python"
SCENARIOS = {"example": SOURCE / "examples", "rock-sa": SOURCE / "examples" / "rock-sa"}
# A Dask cluster of two worker processes starts in seconds; a hang is a fault.
SCRIPT_TIMEOUT_S = 300


def suite(folder):
    for name, scenario in SCENARIOS.items():
        scenario_folder(folder / name, scenario)
    return folder


@pytest.mark.parametrize("script", ["suite_threads.py", "suite_dask.py"])
def test_readme_shows_the_suite_script_as_it_stands(script):
    readme = (SOURCE / "README.md").read_text()
    assert (EXAMPLES / script).read_text() in readme


@pytest.mark.parametrize("script", ["suite_threads.py", "suite_dask.py"])
def test_suite_script_writes_the_files_of_the_command_line(binary, tmp_path, script):
    cli = suite(tmp_path / "cli")
    for name in SCENARIOS:
        command_line_run(binary, cli / name)
    runs = suite(tmp_path / "runs")
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    done = subprocess.run([sys.executable, str(EXAMPLES / script), os.path.relpath(runs, elsewhere)],
                          cwd=elsewhere, capture_output=True, text=True, timeout=SCRIPT_TIMEOUT_S)
    assert done.returncode == 0, done.stderr
    printed = sorted(line.split()[0] for line in done.stdout.splitlines())
    assert printed == sorted(SCENARIOS)
    for name in SCENARIOS:
        assert_same_files(cli / name, runs / name)
