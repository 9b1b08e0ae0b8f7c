import os
import pathlib
import shutil
import sys

import pytest

SOURCE = pathlib.Path(os.environ.get("RVTMATCH_SOURCE_DIR",
                                     pathlib.Path(__file__).resolve().parents[2]))
DATA = SOURCE / "tests" / "data"
PEER_RECORD = DATA / "peer" / "RSN8883_14383980_13849090.AT2"


def installed_program():
    """The command-line program that came with the package under test:
    RVTMATCH_BINARY when set (a build tree's), else the `rvtmatch` that pip
    installed beside this interpreter."""
    path = os.environ.get("RVTMATCH_BINARY") or shutil.which(
        "rvtmatch", path=os.path.dirname(sys.executable))
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("no rvtmatch program beside " + sys.executable +
                           " and RVTMATCH_BINARY names none: install the package with pip")
    return path


@pytest.fixture
def binary():
    """The command-line program of the package under test."""
    return installed_program()


def scenario_folder(folder, scenario):
    """A fresh working folder with a scenario's inputs and the tests' copy of
    the built-in seeds, so that the run reads the seed by the same name from
    either side."""
    folder.mkdir(parents=True)
    for entry in scenario.iterdir():
        if entry.is_file() and entry.name != "README.md":
            shutil.copy(entry, folder)
    for seed in (DATA / "seeds").glob("*.DAT"):
        shutil.copy(seed, folder)
    return folder
