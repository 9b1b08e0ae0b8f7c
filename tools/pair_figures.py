#!/usr/bin/env python3
"""Figures of matched pairs, judged independently of the program.

For each case (a recorded pair, a design spectrum) the program is run with
--pair --baseline --preserve-seed (and the same deck without --pair, for the
CPU time of one component); the records written are read back and their
RotD50/RotD100 computed here at 100 points per decade (5 % damping, exact
oscillator for excitation linear between samples, sub-steps below 10 DT),
with the ratio to the design spectrum (interpolated as the program does,
linear in frequency). Prints one table row per case.

    python3 tools/pair_figures.py BUILD/src/rvtmatch PAIRS_DIR
"""
import math
import os
import resource
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy.signal import lfilter


def code_spectrum():
    s = []
    for f in [0.1, 0.125, 0.16, 0.2, 0.25, 0.32, 0.4, 0.5, 0.63, 0.8, 1.0, 1.25, 1.6, 2.0,
              2.5, 3.2, 4.0, 5.0, 6.3, 8.0, 10.0, 12.5, 16.0, 20.0, 25.0, 33.0, 50.0, 100.0]:
        T = 1 / f
        sa = 0.6 * (0.4 + 0.6 * T / 0.12) if T < 0.12 else (0.6 if T <= 0.6 else 0.36 / T)
        if T > 8:
            sa = 0.36 * 8 / (T * T)
        if f >= 33:
            sa = 0.24
        s.append((f, sa))
    return s


def scenario_spectrum():
    return [(0.1, 0.0048), (0.2, 0.0144), (0.5, 0.06), (1.0, 0.132), (2.0, 0.216),
            (5.0, 0.24), (10.0, 0.192), (20.0, 0.132), (33.0, 0.108), (100.0, 0.1008)]


def read_at2(path):
    with open(path) as f:
        lines = f.read().splitlines()
    head = lines[3].replace(",", " ").split()
    npts = int(head[head.index("NPTS=") + 1]) if "NPTS=" in head else int(head[0])
    dt = float(head[head.index("DT=") + 1]) if "DT=" in head else float(head[1])
    vals = np.array(" ".join(lines[4:]).split(), dtype=float)[:npts]
    return vals, dt


def read_history(path):
    with open(path) as f:
        lines = f.read().splitlines()
    dt = float(lines[2][lines[2].index("DT =") + 4:].split()[0])
    x = []
    for line in lines[3:]:
        for c in range(0, len(line) - 11, 12):
            x.append(float(line[c:c + 12]))
    return np.array(x), dt


def deck(seed, npia, dt, spectrum, title="PAIR"):
    d = f"{title} CASE\nCASE\n100.0 2.8 50.0 10.0 3.6\n250.0 1.0 0.6 7.1\n5.0 12.0 4 0.035\n"
    d += "0 0 0 0 -1 3\n" + seed + "\n" + "%5d%5d%10.3f(5E15.7)\n" % (npia, 4, dt)
    d += "0.0 -1.0 25.0\n5 10\n%d\n" % len(spectrum)
    d += "".join("%g %g\n" % p for p in spectrum) + "0.1 -4 0.0 0\n"
    return d


def oscillator_filter(f, h, damping):
    """The exact recurrence of the oscillator over steps of h under an
    excitation linear between samples, as a second-order filter from the
    ground acceleration (g) to the relative displacement (g s^2)."""
    w = 2 * math.pi * f
    z = damping
    wd = w * math.sqrt(1 - z * z)
    e = math.exp(-z * w * h)
    s, c = math.sin(wd * h), math.cos(wd * h)
    E = e * np.array([[c + z * w / wd * s, s / wd], [-w * w / wd * s, c - z * w / wd * s]])
    A = np.array([[0.0, 1.0], [-w * w, -2 * z * w]])
    Ai = np.linalg.inv(A)
    force = np.array([0.0, -1.0])
    B0 = Ai @ (E - np.eye(2)) @ force
    B1 = Ai @ (Ai @ (E - np.eye(2)) - h * np.eye(2)) @ force / h
    G0, G1 = B0 - B1, B1
    b = [G1[0], G0[0] - E[1, 1] * G1[0] + E[0, 1] * G1[1], -E[1, 1] * G0[0] + E[0, 1] * G0[1]]
    a = [1.0, -(E[0, 0] + E[1, 1]), E[0, 0] * E[1, 1] - E[0, 1] * E[1, 0]]
    return b, a


def responses(acc, dt, f, damping=0.05):
    nsub = 1 if 1 / f >= 10 * dt else int(10 * dt * f - 0.01) + 1
    if nsub > 1:
        t = np.arange(len(acc)) * dt
        acc = np.interp(np.arange((len(acc) - 1) * nsub + 1) * (dt / nsub), t, acc)
    b, a = oscillator_filter(f, dt / nsub, damping)
    return lfilter(b, a, acc)


ANGLES = np.arange(180) * math.pi / 180
COS, SIN = np.cos(ANGLES)[:, None], np.sin(ANGLES)[:, None]


def pair_spectrum(a1, a2, dt, freqs):
    """PSA (g) of each component, RotD50 and RotD100 at each frequency."""
    out = np.zeros((len(freqs), 4))
    for i, f in enumerate(freqs):
        x1, x2 = responses(a1, dt, f), responses(a2, dt, f)
        peaks = np.abs(COS * x1[None, :] + SIN * x2[None, :]).max(axis=1)
        w2 = (2 * math.pi * f) ** 2
        out[i] = w2 * np.array([np.abs(x1).max(), np.abs(x2).max(), np.median(peaks), peaks.max()])
    return out


def dense(lo, hi, per_decade=100):
    k = np.arange(int(math.floor(per_decade * math.log10(hi / lo))) + 1)
    f = lo * 10 ** (k / per_decade)
    f = f[f < hi * (1 - 1e-12)]
    return np.append(f, hi)


def husid(a):
    e = np.cumsum(a * a)
    return e / e[-1]


def d595(a, dt):
    h = husid(a)
    t = np.arange(len(a)) * dt
    return np.interp(0.95, h, t) - np.interp(0.05, h, t)


def husid_gap(seed, rec):
    n = max(len(seed), len(rec))
    hs = np.concatenate([husid(seed), np.ones(n - len(seed))])
    hr = np.concatenate([husid(rec), np.ones(n - len(rec))])
    return np.abs(hs - hr).max()


def cpu_of(cmd, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def run_case(exe, h1, h2, spectrum_name, freq_file, extra=()):
    spectrum = code_spectrum() if spectrum_name == "code" else scenario_spectrum()
    s1, dt = read_at2(h1)
    s2, _ = read_at2(h2)
    with tempfile.TemporaryDirectory() as d:
        for p in (h1, h2):
            shutil.copy(p, d)
        shutil.copy(freq_file, os.path.join(d, "freq.dat"))
        with open(os.path.join(d, "deck.dat"), "w") as f:
            f.write(deck(os.path.basename(h1), len(s1), dt, spectrum))
        opts = ["--baseline", "--preserve-seed", *extra]
        r, cpu_pair = cpu_of([exe, "--pair", os.path.basename(h2), *opts, "deck.dat", "report.txt",
                              "freq.dat"], d)
        if r.returncode not in (0, 3):
            raise SystemExit(r.stderr)
        names = sorted(os.listdir(d))
        a1, dtw = read_history(os.path.join(d, next(n for n in names if n.startswith("CASE.A"))))
        a2, _ = read_history(os.path.join(d, next(n for n in names if n.startswith("CASE_2.A"))))
        os.mkdir(os.path.join(d, "one"))
        for n in ("deck.dat", "freq.dat", os.path.basename(h1)):
            shutil.copy(os.path.join(d, n), os.path.join(d, "one", n))
        _, cpu_one = cpu_of([exe, *opts, "deck.dat", "report.txt", "freq.dat"],
                            os.path.join(d, "one"))
        listed = np.loadtxt(freq_file)
        nyq_cut = 0.35 / dt
        listed = listed[listed <= nyq_cut] if nyq_cut < 34 else listed
    tf = np.array([p[0] for p in spectrum])
    tv = np.array([p[1] for p in spectrum])
    lo, hi = max(listed.min(), tf.min()), min(listed.max(), tf.max())
    f_all = dense(lo, hi)
    sp = pair_spectrum(a1, a2, dtw, f_all)
    n = min(len(s1), len(s2))
    seed_sp = pair_spectrum(s1[:n], s2[:n], dt, f_all)
    target = np.interp(f_all, tf, tv)
    ratio = sp[:, 3] / target
    band = (f_all >= 0.2) & (f_all <= 20.0)
    ln = np.log(ratio[band])
    polar = np.abs(np.log((sp[:, 3] / sp[:, 2]) / (seed_sp[:, 3] / seed_sp[:, 2])))[band]
    n = min(len(s1), len(s2))
    return {
        "lo": ratio[band].min(), "hi": ratio[band].max(), "rms": math.sqrt(np.mean(ln * ln)),
        "lo_all": ratio.min(), "hi_all": ratio.max(), "polar": float(np.median(polar)),
        "corr_seed": np.corrcoef(s1[:n], s2[:n])[0, 1], "corr_rec": np.corrcoef(a1, a2)[0, 1],
        "dur1": d595(a1, dtw) / d595(s1, dt), "dur2": d595(a2, dtw) / d595(s2, dt),
        "gap1": husid_gap(s1, a1), "gap2": husid_gap(s2, a2), "cpu": cpu_pair / cpu_one,
        "comp_mean": float(np.mean(sp[band, :2] / target[band, None])), "status": r.returncode,
    }


CASES = [
    ("RSN8883", "RSN8883_14383980_13849090.AT2", "RSN8883_14383980_13849360.AT2"),
    ("RSN8884", "RSN8884_14383980_13873090.AT2", "RSN8884_14383980_13873360.AT2"),
    ("COYOTELK_G04", "COYOTELK_G04_H1.AT2", "COYOTELK_G04_H2.AT2"),
    ("NORTHR_PTH", "NORTHR_PTH_H1.AT2", "NORTHR_PTH_H2.AT2"),
    ("WHITTIER_MTW", "WHITTIER_MTW_H1.AT2", "WHITTIER_MTW_H2.AT2"),
    ("LOMAP_SFS", "LOMAP_SFS_H1.AT2", "LOMAP_SFS_H2.AT2"),
    ("PALMSPR_INO", "PALMSPR_INO_H1.AT2", "PALMSPR_INO_H2.AT2"),
    ("IMPVALL_E06", "IMPVALL_E06_H1.AT2", "IMPVALL_E06_H2.AT2"),
]


def main():
    exe, data, freq = sys.argv[1], sys.argv[2], sys.argv[3]
    only = sys.argv[4:]
    print("| case | spectrum | RotD100/target 0.05-5 s lo-hi | rms ln | listed range lo-hi |"
          " RotD100/RotD50 kept to | corr seed / record | D5-95 ratio 1, 2 | Husid gap 1, 2 |"
          " comp / target | CPU vs one |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for name, h1, h2 in CASES:
        if only and name not in only:
            continue
        for spectrum in ("code", "scenario"):
            r = run_case(exe, os.path.join(data, h1), os.path.join(data, h2), spectrum, freq)
            print(f"| {name} | {spectrum} | {r['lo']:.3f}-{r['hi']:.3f} | {r['rms']:.4f} | "
                  f"{r['lo_all']:.3f}-{r['hi_all']:.3f} | {r['polar']:.3f} | "
                  f"{r['corr_seed']:.3f} / {r['corr_rec']:.3f} | {r['dur1']:.2f}, {r['dur2']:.2f} | "
                  f"{r['gap1']:.3f}, {r['gap2']:.3f} | {r['comp_mean']:.3f} | {r['cpu']:.2f} |",
                  flush=True)


if __name__ == "__main__":
    main()
