"""Readers of the program's own data files: the time-history files (.A, .V,
.D) and the spectral-value files (.R, .S)."""

from collections import namedtuple

import numpy as np

History = namedtuple("History", "values dt peak npt title heading")
History.__doc__ = """A time-history file: values (float64, as printed: g for .A,
cm/s for .V, cm for .D), dt (s) and peak as printed on the third line (four
decimals), npt, the title line and the file's heading line."""

SpectralFile = namedtuple(
    "SpectralFile", "freq fas sa sv target ratio damping iteration title heading")
SpectralFile.__doc__ = """A spectral-value file, one entry per listed oscillator:
freq (Hz), fas (g.s), sa (g) and sv (cm/s) (RSA, RSV of a .R file; PAA, PRV
of a .S file), target (the design spectrum as given, TSV), ratio (SPRAT);
damping (fraction) and iteration from the third line; the title and heading
lines."""


def _lines(path):
    with open(path, encoding="ascii", newline=None) as f:
        return f.read().split("\n")


def _fields(path, number, line, width, count):
    values = []
    for k in range(count):
        text = line[k * width:(k + 1) * width]
        if not text.strip():
            break
        try:
            values.append(float(text))
        except ValueError:
            raise ValueError(
                f"{path}, line {number}: field {k + 1} '{text}' is not a number") from None
    return values


def read_history(path):
    """Reads a time-history file the program wrote (.A, .V, .D): three header
    lines (title; heading; NPT, DT and the peak), then NPT samples, six to a
    line in fields of 12 columns (6E12.5). Returns History. A file cut short
    or with a field that is not a number raises ValueError naming the file
    and the line."""
    lines = _lines(path)
    if len(lines) < 3:
        raise ValueError(f"{path}: fewer than three header lines")
    counts = lines[2]
    try:
        npt = int(counts[0:5])
        dt = float(counts.split("DT =")[1].split()[0])
        peak = float(counts.split("=")[2].split()[0])
    except (IndexError, ValueError):
        raise ValueError(f"{path}, line 3: not the line of NPT, DT and the peak") from None
    values = []
    number = 3
    for line in lines[3:]:
        if len(values) >= npt:
            break
        number += 1
        values.extend(_fields(path, number, line, 12, 6))
    if len(values) < npt:
        raise ValueError(f"{path}: {len(values)} samples, the header says {npt}")
    return History(np.array(values[:npt]), dt, peak, npt, lines[0].rstrip(), lines[1].rstrip())


def read_spectrum(path):
    """Reads a spectral-value file the program wrote (.R, .S): three header
    lines (title; heading; the number of oscillators, the damping and the
    iteration), then one line per oscillator of six fields of 15 columns
    (6E15.7): FREQ, FAS, SA, SV, TSV, SPRAT. Returns SpectralFile. A file
    cut short or with a field that is not a number raises ValueError naming
    the file and the line."""
    lines = _lines(path)
    if len(lines) < 3:
        raise ValueError(f"{path}: fewer than three header lines")
    try:
        n = int(lines[2][0:5])
        damping = float(lines[2][6:11])
        iteration = int(lines[2].split("ITERATION NO.")[1])
    except (IndexError, ValueError):
        raise ValueError(
            f"{path}, line 3: not the line of the count, damping and iteration") from None
    rows = []
    for k in range(n):
        number = 4 + k
        line = lines[3 + k] if 3 + k < len(lines) else ""
        row = _fields(path, number, line, 15, 6)
        if len(row) != 6:
            raise ValueError(f"{path}, line {number}: six values expected, found {len(row)}")
        rows.append(row)
    table = np.array(rows, dtype=np.float64).reshape(n, 6).T
    return SpectralFile(*table, damping, iteration, lines[0].rstrip(), lines[1].rstrip())
