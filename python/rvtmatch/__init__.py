"""rvtmatch from Python: the program's exact response spectrum and the
RotD50/RotD100 of pairs of components, whole runs into a folder, and readers
of its files and of PEER records.

Every computation runs in C++ with the interpreter lock released, so threads
(concurrent.futures, Dask) run many calls at once. Failures of the program
raise ``rvtmatch.Failure`` (a RuntimeError) carrying its message, which names
the file and the line.
"""

import os
import shutil
import warnings
from collections import namedtuple

import numpy as np

from . import _rvtmatch as _core
from ._files import read_history, read_spectrum

Failure = _core.Failure

__all__ = ["Failure", "Record", "ResponseSpectrum", "RotD", "RunResult", "read_at2",
           "read_history", "read_record", "read_spectrum", "response_spectrum", "rotd", "run"]

ResponseSpectrum = namedtuple("ResponseSpectrum", "psa psv sd freqs periods")
ResponseSpectrum.__doc__ = """Response spectrum: psa (g), psv (cm/s), sd (cm); the
oscillator frequencies (Hz) and periods (s) in the order given. With one
damping psa, psv and sd have one value per oscillator; with several, one row
per damping."""

_SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def _default_freqs():
    # The `spectrum` command's default: 100 frequencies log-spaced from 0.1 to 100 Hz.
    return np.array([0.1 * 10.0 ** (3.0 * i / 99.0) for i in range(100)])


def _positive_finite(name, values):
    values = np.ascontiguousarray(values, dtype=np.float64).ravel()
    if values.size == 0 or not np.all(np.isfinite(values)) or not np.all(values > 0):
        raise ValueError(f"{name} must be positive finite numbers")
    return values


def _oscillator_freqs(periods, freqs):
    if periods is not None and freqs is not None:
        raise ValueError("give periods or freqs, not both")
    if periods is not None:
        return 1.0 / _positive_finite("periods", periods)
    if freqs is not None:
        return _positive_finite("freqs", freqs)
    return _default_freqs()


def _damping_percent(damping):
    percent = np.atleast_1d(np.asarray(damping, dtype=np.float64))
    if percent.ndim != 1 or not np.all((percent >= 0) & (percent < 100)):
        raise ValueError("damping must be percentages from 0 to below 100")
    return percent


def _samples(name, acc):
    acc = np.ascontiguousarray(acc, dtype=np.float64)
    if acc.ndim != 1 or not np.all(np.isfinite(acc)):
        raise ValueError(f"{name} must be a 1-D record of finite samples (g)")
    return acc


def _time_step(name, dt):
    dt = float(dt)
    if not (dt > 0 and np.isfinite(dt)):
        raise ValueError(f"{name} must be a positive time step (s)")
    return dt


def response_spectrum(acc, dt, periods=None, freqs=None, damping=5.0):
    """Response spectrum of a ground-acceleration record, exactly as
    ``rvtmatch spectrum`` computes it.

    acc: samples in g (1-D, converted to float64; a contiguous float64 array
    is used without copying). dt: time step in s. periods (s) or freqs (Hz):
    the oscillators, one of the two; without either, 100 frequencies
    log-spaced from 0.1 to 100 Hz. A period T is turned into the frequency
    1/T. damping: percent of critical, one number or a sequence (all
    dampings are computed in one call).

    Each oscillator is the exact solution for a ground acceleration linear
    between samples, starting at rest, in double precision; periods shorter
    than ten time steps are integrated in trunc(10*dt/T - 0.01) + 1 sub-steps.
    Returns ResponseSpectrum(psa in g, psv in cm/s, sd in cm, freqs in Hz,
    periods in s), PSA = w^2 SD, PSV = w SD, 981 cm/s^2 per g.
    What the command refuses (fewer than two samples, periods below dt/1000,
    too much work, a response that is not finite) raises Failure with its
    message.
    """
    f = _oscillator_freqs(periods, freqs)
    acc = _samples("acc", acc)
    dt = _time_step("dt", dt)
    single = np.ndim(damping) == 0
    percent = _damping_percent(damping)
    psa, psv, sd, _, _ = _core.response_spectrum(acc, dt, f, percent)
    if single:
        psa, psv, sd = psa[0], psv[0], sd[0]
    return ResponseSpectrum(psa, psv, sd, f, 1.0 / f)


Record = namedtuple("Record", "acc dt")
Record.__doc__ = "A ground-acceleration record: samples acc (g, float64) at time step dt (s)."


RotD = namedtuple("RotD", "rotd50 rotd100 psa1 psa2 freqs periods")
RotD.__doc__ = """Spectra of a pair of horizontal components: rotd50 and
rotd100 (g), the PSA of each component psa1 and psa2 (g), the oscillator
frequencies (Hz) and periods (s) in the order given. With one damping one
value per oscillator; with several, one row per damping."""


def _component(name, acc, dt):
    """Samples and step of one component: a Record brings its own step."""
    if isinstance(acc, Record):
        if dt is not None and float(dt) != acc.dt:
            raise ValueError(f"dt = {dt} s given for {name}, a Record whose step is {acc.dt} s")
        return _samples(name, acc.acc), acc.dt
    if dt is None:
        raise ValueError(f"dt (s) is needed for {name}, an array of samples")
    return _samples(name, acc), _time_step("dt", dt)


def rotd(acc1, acc2, dt=None, periods=None, freqs=None, damping=5.0):
    """RotD50 and RotD100 of two horizontal components, exactly as
    ``rvtmatch spectrum H1 H2`` computes them.

    acc1, acc2: the components, samples in g (1-D arrays, converted to
    float64 without copying a contiguous float64 array), or Records from
    read_record / read_at2, which bring their own time step. dt: the time
    step (s) of arrays. The two need the same step (else Failure); of
    different lengths, the first samples of the longer are used up to the
    length of the shorter, with a RuntimeWarning that says so. periods (s)
    or freqs (Hz), damping (percent of critical, one number or a sequence):
    as for response_spectrum.

    Both components drive the same exact oscillator on the same steps and
    sub-steps, giving x1(t) and x2(t); the response rotated to the angle
    theta is cos(theta) x1(t) + sin(theta) x2(t), theta = 0..179 degrees;
    P(theta) is its peak over time. RotD100 is the largest P(theta), RotD50
    the median of the 180 (mean of the 90th and 91st smallest), both as
    pseudo-spectral acceleration w^2 P in g; so rotd100 >= rotd50.
    Returns RotD(rotd50, rotd100, psa1, psa2, freqs, periods).
    """
    f = _oscillator_freqs(periods, freqs)
    a1, dt1 = _component("acc1", acc1, dt)
    a2, dt2 = _component("acc2", acc2, dt)
    single = np.ndim(damping) == 0
    percent = _damping_percent(damping)
    psa1, psa2, r50, r100, warning = _core.rotd(a1, dt1, a2, dt2, f, percent)
    if warning:
        warnings.warn(warning, RuntimeWarning, stacklevel=2)
    if single:
        psa1, psa2, r50, r100 = psa1[0], psa2[0], r50[0], r100[0]
    return RotD(r50, r100, psa1, psa2, f, 1.0 / f)


_UNITS = ("g", "m/s2", "cm/s2")


def read_record(path, dt=None, units=None):
    """Reads a ground-acceleration record as ``rvtmatch spectrum`` does: a
    PEER NGA-West2 .AT2 file (NPTS and DT from its header, samples in g, a
    header naming velocity or displacement refused); a plain file of two
    numbers on every line, read as time (s) and acceleration, the step from
    the time column (which must be uniform); or plain samples separated by
    blanks or line ends, which need dt (s). In plain files blank lines and
    lines starting with '#' are skipped, and units ('g', the default,
    'm/s2' or 'cm/s2', 981 cm/s^2 per g) gives the unit of acceleration.
    dt where the file gives the step, and units for a PEER file, are
    refused. Returns Record(acc in g, dt in s). An unreadable file raises
    Failure naming the file and the line."""
    if units is not None and units not in _UNITS:
        raise ValueError(f"units must be one of {_UNITS}, not {units!r}")
    acc, step, _ = _core.read_record(os.fspath(path), None if dt is None else float(dt), units)
    return Record(acc, step)


def read_at2(path):
    """Reads a PEER NGA-West2 .AT2 file: Record(acc in g, dt in s). A file
    that is not in that layout raises Failure."""
    name = os.fspath(path)
    try:
        acc, step, peer = _core.read_record(name, None, None)
    except Failure as failure:
        # Plain samples without a step: the reader's message asks for --dt.
        if not str(failure).startswith(f"{name} is neither a PEER .AT2 record"):
            raise
        peer = False
    if not peer:
        raise Failure(f"{name}: not a PEER .AT2 file (no NPTS and DT on line 4)")
    return Record(acc, step)


class RunResult:
    """What one run gives, as arrays (float32, the program's own precision).

    title, base: the deck's first title line and the base of the file names.
    files: absolute paths of the files written, report first.
    MW, R (km), DSIGMA (bar), DAMP (fraction), seed (file read; '' without
    synthesis), synthesis (records were made), has_target (a design spectrum
    was read), kind ('SA', in g, or 'SV', in cm/s, as the design spectrum).
    freq (Hz), period (s): the listed oscillators (the PGA and PGV entries of
    the list left out). target, rvt, td: the design spectrum, the
    random-vibration spectrum after the last pass and the spectrum of the
    acceleration record written, in `kind`; ratio = td / target (NaN where
    undefined); fas, model_fas: Fourier amplitude (g.s) of the last listing
    and of the model before any correction. passes: dict of arrays AMAX,
    ARMS (g), VMAX, VRMS (cm/s), one value per random-vibration pass.
    bin_freq (Hz), modulus (g.s): the final matched Fourier modulus.
    DT (s), acc (g), vel (cm/s), dis (cm): the records written (empty when
    not written); PKA, PKV, PKD their peaks. baseline, baseline_change (g),
    rest_end_velocity (cm/s), rest_end_displacement (cm): the correction to
    rest and where the acceleration record integrated from rest ends.
    summary: the text that ``--summary`` prints.
    check: the verdict of the check asked for (``check=``), None without
    one: a dict with name, passed (False where the command line exits with
    status 3), quantity ('SA' or 'SV'), band (lo, hi), points, lo_hz, hi_hz
    (the dense grid, 100 points per decade), min_ratio, min_hz, max_ratio,
    max_hz, the failing stretches below_band, above_band,
    long_below_target and psd_below (lists of dicts from_hz, to_hz, points,
    worst, worst_hz), longest_below_target (points), dt, dt_passed, length,
    length_passed, psd_checked, psd_passed, text (the lines the command
    line prints on standard error), and the dense points as float64 arrays:
    freq (Hz), target and value (the record's spectrum) in `kind`, ratio.
    """

    def __init__(self, values):
        self.__dict__.update(values)

    def __repr__(self):
        return f"RunResult(base={self.base!r}, files={self.files!r})"


_RUN_OPTIONS = ("baseline", "preserve_seed", "straightforward", "csv", "at2", "plot")


_CHECKS = ("band", "srp371")


def _check_request(request, check, band, min_psd):
    """The acceptance check into the request, refused as the command line
    refuses it."""
    if check is not None and check not in _CHECKS:
        raise ValueError(f"check must be one of {_CHECKS}, not {check!r}")
    if band is not None:
        lo, hi = (float(x) for x in band)
        if not (0 < lo < hi and np.isfinite(hi)):
            raise ValueError("band must be two ratios (lo, hi) with 0 < lo < hi")
        if check != "band":
            raise ValueError("band sets the limits of check='band'; srp371 fixes its own")
        request.band_lo, request.band_hi = lo, hi
    if min_psd is not None:
        if check != "srp371":
            raise ValueError("min_psd is a criterion of check='srp371'")
        request.min_psd = os.path.abspath(os.fspath(min_psd))
    request.check = check or ""


def run(deck, freqs, workdir, seed=None, report="report.txt", check=None, band=None,
        min_psd=None, **options):
    """One whole run into the folder workdir, as ``rvtmatch DECK REPORT FREQS``
    makes it there: the same files, byte for byte.

    deck, freqs: the input deck and the frequency list (paths; relative ones
    are taken from the current directory). workdir: the working folder,
    created if missing; every output is created new there and nothing is
    overwritten. seed: optional path of a seed file, copied into workdir
    under its own name before the run, where the deck finds it (a file the
    deck names, or one of a built-in name, which is read in preference to
    the catalogue). report: the report's name in workdir.
    Options as keyword arguments, all False by default: baseline (records
    at rest at both ends, --baseline), preserve_seed (the seed's envelope
    kept, --preserve-seed), csv, at2, plot (the files of --csv,
    --at2, --plot), straightforward (the plain kernels, same digits).
    check: 'band' or 'srp371' (``--check``), judged on the acceleration
    record written at 100 points per decade; band: (lo, hi) for 'band'
    (default (0.9, 1.3), ``--band``); min_psd: path of a table of frequency
    (Hz) and one-sided PSD (g^2/Hz) for 'srp371' (``--min-psd``). A record
    that fails is no exception: result.check['passed'] is False and the
    files are written, as the command line writes them before exiting with
    status 3.

    The current directory of the process does not change; runs in several
    threads at once each keep to their own folder. Returns a RunResult.
    A failure raises Failure with the program's message.
    """
    unknown = sorted(set(options) - set(_RUN_OPTIONS))
    if unknown:
        raise TypeError(f"run() got unknown options {unknown}; known: {list(_RUN_OPTIONS)}")
    request = _core.RunRequest()
    _check_request(request, check, band, min_psd)
    folder = os.path.abspath(os.fspath(workdir))
    os.makedirs(folder, exist_ok=True)
    if seed is not None:
        target = os.path.join(folder, os.path.basename(os.fspath(seed)))
        if os.path.exists(target):
            raise Failure(f"{target}: the seed file exists in the working folder already")
        shutil.copyfile(os.fspath(seed), target)
    request.folder = folder
    request.deck = os.path.relpath(os.path.abspath(os.fspath(deck)), folder)
    request.freq = os.path.relpath(os.path.abspath(os.fspath(freqs)), folder)
    request.report = os.fspath(report)
    request.catalogue_dirs = [_SEEDS]
    for name in _RUN_OPTIONS:
        setattr(request, name, bool(options.get(name, False)))
    values = _core.run(request)
    values["files"] = [os.path.join(folder, name) for name in values["files"]]
    return RunResult(values)
