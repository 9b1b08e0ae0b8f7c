"""Two horizontal components matched together from Python: run(pair=FILE)
returns both components' records and the pair's spectra, and writes the
files the command line writes."""

import shutil
import subprocess

import numpy as np
import pytest

import rvtmatch
from conftest import DATA

FIRST = "COYOTELK_G04_H1.AT2"
SECOND = "COYOTELK_G04_H2.AT2"


def pair_folder(folder):
    folder.mkdir(parents=True)
    for name in (FIRST, SECOND):
        shutil.copy(DATA / "pairs" / name, folder)
    shutil.copy(DATA / "scenarios" / "standard" / "freq.dat", folder)
    spectrum = [(0.1, 0.0048), (0.2, 0.0144), (0.5, 0.06), (1.0, 0.132), (2.0, 0.216),
                (5.0, 0.24), (10.0, 0.192), (20.0, 0.132), (33.0, 0.108), (100.0, 0.1008)]
    deck = ("PAIR COYOTE\nCASE\n100.0 2.8 20.0 10.0 3.6\n250.0 1.0 0.6 6.5\n5.0 12.0 4 0.035\n"
            "0 0 0 0 -1 3\n" + FIRST + "\n" + "%5d%5d%10.3f(5E15.7)\n" % (5437, 4, 0.005) +
            "0.0 -1.0 25.0\n5 10\n%d\n" % len(spectrum) +
            "".join("%g %g\n" % p for p in spectrum) + "0.1 -4 0.0 0\n")
    (folder / "deck.dat").write_text(deck)
    return folder


def test_a_pair_returns_both_components_and_the_pairs_spectra_as_the_command_line_writes(
        binary, tmp_path):
    cli = pair_folder(tmp_path / "cli")
    done = subprocess.run([binary, "--pair", SECOND, "--baseline", "deck.dat", "report.txt",
                           "freq.dat"], cwd=cli, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    py = pair_folder(tmp_path / "py")
    r = rvtmatch.run(py / "deck.dat", py / "freq.dat", py, pair=SECOND, baseline=True)
    assert r.pair and r.rotd_percent == 100 and r.seed2 == SECOND
    assert r.acc2.size == r.acc.size and np.abs(r.acc2).max() == pytest.approx(r.PKA2)
    assert r.rotd100.size == r.freq.size and r.rotd50.size == r.freq.size
    assert np.all(r.rotd100 >= r.rotd50) and np.all(r.rotd100 >= r.td) and np.all(
        r.rotd100 >= r.td2)
    assert r.ratio == pytest.approx(r.rotd100 / r.target, rel=1e-6)
    assert -1.0 <= r.record_correlation <= 1.0 and -1.0 <= r.seed_correlation <= 1.0
    for name in ("report.txt", "CASE.A15", "CASE_2.A15", "CASE_2.V15", "CASE_2.D15"):
        assert (py / name).read_bytes() == (cli / name).read_bytes(), name


def test_rotd_takes_fifty_or_a_hundred_and_nothing_without_a_pair(tmp_path):
    folder = pair_folder(tmp_path / "rotd")
    r = rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, pair=SECOND, rotd=50)
    assert r.rotd_percent == 50
    assert r.ratio == pytest.approx(r.rotd50 / r.target, rel=1e-6)
    with pytest.raises(ValueError, match="50 or 100"):
        rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, pair=SECOND, rotd=70)
    with pytest.raises(ValueError, match="names the target of a pair"):
        rvtmatch.run(folder / "deck.dat", folder / "freq.dat", folder, rotd=50)
