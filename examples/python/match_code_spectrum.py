#!/usr/bin/python3
"""Matches the built-in seed of the bundled scenario (M6.5 at 25 km) to a
two-parameter design spectrum (plateau SDS, then SD1/T, then SD1·TL/T²) and
plots the target, the spectrum of the record written and the record.

    PYTHONPATH=build-py/python /usr/bin/python3 examples/python/match_code_spectrum.py out/py-match

Writes the run's files into the folder named (created new; a second run in
the same folder stops rather than overwrite) and match.png beside them.
"""

import os
import sys

import numpy as np

import rvtmatch

HERE = os.path.dirname(os.path.abspath(__file__))
SDS, SD1, TL = 0.30, 0.15, 8.0  # g, g·s, s


def code_spectrum(T):
    """Design SA (g) at periods T (s), Ts = SD1/SDS: from 0.4·SDS at T = 0 up to
    SDS at T0 = 0.2·Ts, SDS up to Ts, SD1/T up to TL, SD1·TL/T² beyond."""
    Ts = SD1 / SDS
    T0 = 0.2 * Ts
    return np.where(T < T0, SDS * (0.4 + 0.6 * T / T0),
           np.where(T <= Ts, SDS, np.where(T <= TL, SD1 / T, SD1 * TL / T**2)))


def deck_with_target(template, freqs_hz, sa_g):
    """The bundled deck with its design spectrum replaced: the count, then
    frequency (Hz) and SA (g) pairs, five to a line, frequencies ascending."""
    lines = open(template).read().splitlines()
    count = int(lines[8])
    pair_lines = (count + 4) // 5
    pairs = [f"{f:.4f} {a:.5f}" for f, a in zip(freqs_hz, sa_g)]
    body = ["   ".join(pairs[k:k + 5]) for k in range(0, len(pairs), 5)]
    return "\n".join(lines[:8] + [str(len(pairs))] + body + lines[9 + pair_lines:]) + "\n"


def main():
    folder = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "py-match")
    os.makedirs(folder)
    freqs = np.logspace(np.log10(0.1), np.log10(50.0), 30)
    deck = os.path.join(folder, "deck.dat")
    with open(deck, "w") as f:
        f.write(deck_with_target(os.path.join(HERE, "..", "deck.dat"), freqs,
                                 code_spectrum(1 / freqs)))
    result = rvtmatch.run(deck, os.path.join(HERE, "..", "freq.dat"), folder, baseline=True)
    print(result.summary, end="")

    try:
        import matplotlib
    except ImportError:
        sys.exit("the plot needs matplotlib (apt-get install python3-matplotlib); "
                 "the run's files are written")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (spectra, history) = plt.subplots(2, 1, figsize=(7, 7))
    spectra.loglog(result.period, result.target, "k-", label="design spectrum")
    spectra.loglog(result.period, result.td, "r-", label="record written")
    spectra.set(xlabel="period (s)", ylabel="SA (g), 5 % damping")
    spectra.legend()
    t = np.arange(result.acc.size) * result.DT
    history.plot(t, result.acc, lw=0.6)
    history.set(xlabel="time (s)", ylabel="acceleration (g)")
    fig.tight_layout()
    fig.savefig(os.path.join(folder, "match.png"), dpi=120)
    print("plot:", os.path.join(folder, "match.png"))


if __name__ == "__main__":
    main()
