"""rvtmatch from Python: the program's exact response spectrum and the
RotD50/RotD100 of pairs of components, whole runs into a folder, and readers
of its files and of PEER records.

Every computation runs in C++ with the interpreter lock released, so threads
(concurrent.futures, Dask) run many calls at once. Failures of the program
raise ``rvtmatch.Failure`` (a RuntimeError) carrying its message, which names
the file and the line, and the attributes ``file``, ``line`` and ``record``
(None where not known). Arguments are checked by the program's own checks,
those of its command line: a value outside the definition raises ValueError,
one of the wrong type TypeError. The program's warnings are Python warnings
of the category ``rvtmatch.RunWarning`` (a UserWarning).
"""

import inspect
import os
import sys
import warnings
from collections import namedtuple

import numpy as np

from . import _rvtmatch as _core
from ._files import read_history, read_spectrum

Failure = _core.Failure
RunWarning = _core.RunWarning
__version__ = _core.__version__

__all__ = ["__version__", "Failure", "SuiteResult", "suite", "MAX_DAMPINGS", "Record", "ResponseSpectrum", "RotD",
           "RunResult", "RunWarning", "read_at2", "read_history", "read_record", "read_spectrum",
           "response_spectrum", "rotd", "run"]

ResponseSpectrum = namedtuple("ResponseSpectrum", "psa psv sd freqs periods")
ResponseSpectrum.__doc__ = """Response spectrum: psa (g), psv (cm/s), sd (cm); the
oscillator frequencies (Hz) and periods (s) in the order given. With one
damping psa, psv and sd have one value per oscillator; with several, one row
per damping."""

_SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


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
    message; a time step, sample, period, frequency or damping outside the
    definition (at most MAX_DAMPINGS dampings, as the command takes) raises
    ValueError, and what is not real numbers of one dimension TypeError or
    ValueError.
    """
    single = np.ndim(damping) == 0
    psa, psv, sd, f, _, _ = _core.response_spectrum(acc, dt, periods, freqs, damping)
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


MAX_DAMPINGS = _core.MAX_DAMPINGS


def _component(name, acc, dt):
    """Samples and step of one component: a Record brings its own step."""
    if isinstance(acc, Record):
        if dt is not None and dt != acc.dt:
            raise ValueError(f"dt = {dt} s given for {name}, a Record whose step is {acc.dt} s")
        return acc.acc, acc.dt
    if dt is None:
        raise ValueError(f"dt (s) is needed for {name}, an array of samples")
    return acc, dt


def rotd(acc1, acc2, dt=None, periods=None, freqs=None, damping=5.0):
    """RotD50 and RotD100 of two horizontal components, exactly as
    ``rvtmatch spectrum H1 H2`` computes them.

    acc1, acc2: the components, samples in g (1-D arrays, converted to
    float64 without copying a contiguous float64 array), or Records from
    read_record / read_at2, which bring their own time step. dt: the time
    step (s) of arrays. The two need the same step (else Failure); of
    different lengths, the first samples of the longer are used up to the
    length of the shorter, with a RunWarning that says so. periods (s)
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
    a1, dt1 = _component("acc1", acc1, dt)
    a2, dt2 = _component("acc2", acc2, dt)
    single = np.ndim(damping) == 0
    psa1, psa2, r50, r100, f, warning = _core.rotd(a1, dt1, a2, dt2, periods, freqs, damping)
    if warning:
        warnings.warn(warning, RunWarning, stacklevel=2)
    if single:
        psa1, psa2, r50, r100 = psa1[0], psa2[0], r50[0], r100[0]
    return RotD(r50, r100, psa1, psa2, f, 1.0 / f)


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
    refused, as is a dt that is not a positive finite number (ValueError).
    Returns Record(acc in g, dt in s). An unreadable file raises Failure
    naming the file and the line."""
    acc, step, _ = _core.read_record(os.fspath(path), dt, units)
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


def _field_lines(fields, indent="    "):
    return "".join(f"{indent}{name}: {about}\n" for name, about in fields)


class RunResult:
    """What one run gives, as attributes. Arrays are float32, the program's
    own precision; files are absolute paths. The attributes are the fields
    of the program's own results:

"""

    def __init__(self, values):
        self.__dict__.update(values)

    def __repr__(self):
        return f"RunResult(base={self.base!r}, files={self.files!r})"


RunResult.__doc__ += (_field_lines(_core.RESULT_FIELDS) +
                      "    match: dict of the summary's match statistics over match_range:\n" +
                      _field_lines(_core.MATCH_FIELDS, "      ") +
                      "    summary: the text that --summary prints\n")

# run()'s options: the program's table of options (name, type, default, help).
_RUN_OPTIONS = {name: (kind, {"False": False, "None": None}[default], help_text)
                for name, kind, default, help_text in _core.RUN_OPTIONS}


def _copy_seed(seed, folder):
    """Copies the seed into folder under its own name, creating the copy
    new: a file or a link already bearing the name is refused, never
    replaced or followed. Returns the copy's path."""
    source = os.fspath(seed)
    name = os.path.basename(source)
    if name in ("", ".", ".."):
        raise ValueError(f"seed {source!r} does not name a file")
    target = os.path.join(folder, name)
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_NOFOLLOW", 0) | \
        getattr(os, "O_CLOEXEC", 0)
    with open(source, "rb") as src:
        try:
            fd = os.open(target, flags, 0o666)
        except FileExistsError:
            raise Failure(f"{target}: the seed file exists in the working folder already (a "
                          "file or a link of that name is never replaced)") from None
        try:
            with os.fdopen(fd, "wb") as dst:
                while chunk := src.read(1 << 16):
                    dst.write(chunk)
        except BaseException:
            os.unlink(target)
            raise
    return target


def run(deck, freqs, workdir, seed=None, report="report.txt", **options):
    folder = os.path.abspath(os.fspath(workdir))
    report = os.fspath(report)
    _core.check_report_name(report)
    _core.check_options(options)
    os.makedirs(folder, exist_ok=True)
    deck = os.path.relpath(os.path.abspath(os.fspath(deck)), folder)
    freqs = os.path.relpath(os.path.abspath(os.fspath(freqs)), folder)
    copied = _copy_seed(seed, folder) if seed is not None else None
    try:
        values = _core.run(folder, deck, freqs, report, [_SEEDS], options)
    except BaseException:
        if copied is not None:
            os.unlink(copied)
        raise
    values["files"] = [os.path.join(folder, name) for name in values["files"]]
    result = RunResult(values)
    if options.get("summary"):
        sys.stdout.write(result.summary)
    return result


def _run_doc():
    lines = []
    for name, (kind, default, help_text) in _RUN_OPTIONS.items():
        text = help_text.replace("\n", " ")
        lines.append(f"    {name} ({kind}, default {default}): {text}")
    return "\n".join(lines)


run.__doc__ = """One whole run into the folder workdir, as ``rvtmatch DECK REPORT FREQS``
    makes it there: the same files, byte for byte.

    deck, freqs: the input deck and the frequency list (paths; relative ones
    are taken from the current directory). workdir: the working folder,
    created if missing; every output is created new there (an existing file
    of its name is kept, and the run fails, unless overwrite is given).
    seed: optional path of a seed file, copied into workdir under its own
    name before the run, where the deck finds it (a file the deck names, or
    one of a built-in name, which is read in preference to the catalogue);
    the copy is created new (a file or link of that name is refused, never
    followed) and removed again when the run fails. report: the report's
    file name in workdir (a path, absolute or leading out of the folder,
    raises ValueError).

    The options are the command line's, as keywords (--preserve-seed is
    preserve_seed), checked as the command line checks them (TypeError for
    an unknown keyword or a value of the wrong type, ValueError for one
    outside the definition). A target table and a min_psd table named by a
    relative path are taken from the current directory, as deck and freqs
    are; a pair's second component is found in workdir, as the seed is.
    summary prints the summary on sys.stdout, as the command prints it; the
    result always holds it:
""" + _run_doc() + """

    The current directory of the process does not change; runs in several
    threads at once each keep to their own folder. The program's warnings
    are issued as RunWarning and kept in the result's warnings. Returns a
    RunResult. A failure raises Failure with the program's message.
    """

run.__signature__ = inspect.Signature(
    [inspect.Parameter(name, inspect.Parameter.POSITIONAL_OR_KEYWORD)
     for name in ("deck", "freqs", "workdir")] +
    [inspect.Parameter("seed", inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None),
     inspect.Parameter("report", inspect.Parameter.POSITIONAL_OR_KEYWORD, default="report.txt")] +
    [inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=default)
     for name, (_, default, _) in _RUN_OPTIONS.items()])


# A suite: the folders prepared and judged by the program, the runs made by
# run(), here or on the workers of a Dask cluster.
SuiteResult = namedtuple("SuiteResult", ["status", "passed", "text", "runs"])
SuiteResult.__doc__ = """The outcome of suite(): status, the exit status the command gives (0
    the rule holds or none was asked, 3 it does not, 1 a run or the suite
    failed); passed, status == 0; text, FOLDER/suite.txt; runs, each run's
    RunResult (or the Failure it raised) by its label NN-NAME."""


def _suite_run(label, folder, freqs, options, pair=""):
    """One run of a suite in its prepared folder (a worker's task); pair, the
    second component of a pair's run (empty for a single record)."""
    if pair:
        options = dict(options, pair=pair)
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", RunWarning)
            return label, run(os.path.join(folder, "deck.dat"), freqs, folder, **options)
    except Failure as e:
        return label, e


def _code_spec(target):
    text = os.fspath(target)
    return text if text.startswith(("ec8:", "asce7-22:")) else os.path.abspath(text)


def suite(deck, freqs, seeds, workdir, code=None, periods=None, scale_only=False, target=None,
          jobs=None, client=None, pairs=False, **options):
    """A suite of runs of deck, one per seed, judged together, as ``rvtmatch
    suite DECK FREQS SEED... --out WORKDIR`` makes it: the same folders and
    files. code ("ec8" or "asce7-22"), periods (TLO, THI) in s, scale_only,
    target and pairs (the seeds two by two, the two horizontal components of
    one recording) are the command's --code, --periods, --scale-only,
    --target and --pairs; the other
    keywords are run()'s options, given to every run. The runs go to the
    workers of client (a dask.distributed Client, whose workers need the
    package and the folder on a shared file system) when one is given,
    otherwise to jobs threads here (default: the machine's cores). Returns a
    SuiteResult; a wrong argument raises ValueError, a failure of the suite
    itself Failure (a failed run is in the result's runs).
    """
    out = os.path.abspath(os.fspath(workdir))
    freqs = os.path.abspath(os.fspath(freqs))
    _core.check_options(options)
    words = [os.path.abspath(os.fspath(deck)), freqs]
    words += [os.path.abspath(os.fspath(s)) for s in seeds]
    judge = ["--judge", out]
    shared = []
    if code is not None:
        shared += ["--code", code]
    if periods is not None:
        tlo, thi = periods
        shared.append(f"--periods={float(tlo)!r},{float(thi)!r}")
    if target is not None:
        shared += ["--target", _code_spec(target)]
    words += ["--out", out] + shared + (["--scale-only"] if scale_only else [])
    words += ["--pairs"] if pairs else []
    status, prepared = _core.suite_prepare(words)
    if scale_only:
        with open(os.path.join(out, "suite.txt"), encoding="utf-8") as f:
            return SuiteResult(status, status == 0, f.read(), {})
    runs = {label: Failure(failure) for label, _, failure, _ in prepared if failure}
    todo = [(label, folder, pair) for label, folder, failure, pair in prepared if not failure]
    if client is not None:
        n = len(todo)
        futures = client.map(_suite_run, [t[0] for t in todo], [t[1] for t in todo], [freqs] * n,
                             [options] * n, [t[2] for t in todo], pure=False)
        runs.update(client.gather(futures))
    else:
        from concurrent.futures import ThreadPoolExecutor
        with ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 1) as pool:
            runs.update(pool.map(lambda t: _suite_run(t[0], t[1], freqs, options, t[2]), todo))
    status, text = _core.suite_judge(judge + shared)
    return SuiteResult(status, status == 0, text, dict(sorted(runs.items())))
