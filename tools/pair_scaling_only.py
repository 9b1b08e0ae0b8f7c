#!/usr/bin/env python3
"""What the common per-frequency scaling alone does to a pair's character.

For each recorded pair of tools/pair_figures.py and each of its two design
spectra, both components' Fourier moduli are multiplied by the same ratio
target / RotD100(pair) at each frequency (the ratio taken at 100 points per
decade, interpolated in ln f onto the bins), the phases kept, for one and
for three rounds; no wavelets, no envelope. Printed per case: the seed
pair's correlation coefficient, the scaled pair's, and the median |ln| of
the change of RotD100/RotD50 over 0.05-5 s (as pair_figures.py reports for
the matched records). Since the correlation coefficient is the co-spectrum
summed over frequency weighted by the moduli, a correction that re-weights
frequencies moves it even though each component keeps its phase, its axis
and, at every frequency, its ratio of amplitude to the other.

    python3 tools/pair_scaling_only.py PAIRS_DIR FREQ_FILE
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pair_figures as pf  # noqa: E402


def scaled(s1, s2, dt, spectrum, listed, rounds):
    tf = np.array([q[0] for q in spectrum])
    tv = np.array([q[1] for q in spectrum])
    n = len(s1)
    nf = 1 << int(math.ceil(math.log2(n)))
    grid = pf.dense(max(listed.min(), tf.min()), min(0.4999 / dt, tf.max(), listed.max()))
    a1, a2 = s1.copy(), s2.copy()
    for _ in range(rounds):
        ratio = np.interp(grid, tf, tv) / pf.pair_spectrum(a1, a2, dt, grid)[:, 3]
        bins = np.fft.rfftfreq(nf, dt)
        g = np.interp(np.log(np.maximum(bins, 1e-9)), np.log(grid), ratio)
        a1 = np.fft.irfft(np.fft.rfft(a1, nf) * g, nf)[:n]
        a2 = np.fft.irfft(np.fft.rfft(a2, nf) * g, nf)[:n]
    return a1, a2


def polarisation_change(a1, a2, s1, s2, dt, freqs):
    sp, seed = pf.pair_spectrum(a1, a2, dt, freqs), pf.pair_spectrum(s1, s2, dt, freqs)
    return float(np.median(np.abs(np.log((sp[:, 3] / sp[:, 2]) / (seed[:, 3] / seed[:, 2])))))


def main():
    data, freq_file = sys.argv[1], sys.argv[2]
    listed = np.loadtxt(freq_file)
    print("| case | spectrum | corr seed | corr scaled 1 round / 3 rounds |"
          " RotD100/RotD50 kept to, 1 / 3 rounds |")
    print("|---|---|---|---|---|")
    for name, h1, h2 in pf.CASES:
        s1, dt = pf.read_at2(os.path.join(data, h1))
        s2, _ = pf.read_at2(os.path.join(data, h2))
        n = min(len(s1), len(s2))
        s1, s2 = s1[:n], s2[:n]
        band = pf.dense(0.2, min(20.0, 0.35 / dt))
        for spectrum_name in ("code", "scenario"):
            spectrum = pf.code_spectrum() if spectrum_name == "code" else pf.scenario_spectrum()
            corr, polar = [], []
            for rounds in (1, 3):
                a1, a2 = scaled(s1, s2, dt, spectrum, listed, rounds)
                corr.append(np.corrcoef(a1, a2)[0, 1])
                polar.append(polarisation_change(a1, a2, s1, s2, dt, band))
            print(f"| {name} | {spectrum_name} | {np.corrcoef(s1, s2)[0, 1]:.3f} | "
                  f"{corr[0]:.3f} / {corr[1]:.3f} | {polar[0]:.3f} / {polar[1]:.3f} |", flush=True)


if __name__ == "__main__":
    main()
