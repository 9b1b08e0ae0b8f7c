// The acceptance checks of an acceleration record as a reviewer makes them
// (common/check_verdict.h): the record's response spectrum at 100 points per
// decade, judged at every point against the design spectrum; for srp371 also
// the time step, the length and, with a table of a minimum power spectral
// density, the PSD of the strong motion.
//
// Dense grid: f(k) = lo·10^(k/100), k = 0, 1, ... while below hi, then hi
// itself, so that both ends of the range are judged. The range is the rule's
// own (srp371: 0.1 Hz to min(50 Hz, 1/(2·DT))) or, for band, the listed
// oscillators that the design spectrum covers; a period window (TMIN, TMAX)
// narrows it to frequencies 1/TMAX .. 1/TMIN.
//
// The record's spectrum is the exact double-precision response spectrum of
// the `spectrum` command (spectrum/response_spectrum.h) at the deck's
// damping: PSA (g) against an SA design spectrum, PSV (cm/s) against an SV
// one. The target at a dense frequency is INTERP of the design table at that
// frequency rounded to single precision, exactly as the run resamples the
// design spectrum onto its list: linear in frequency and value, the end
// values held outside the table.
//
// The PSD (one-sided, g²/Hz) of the strong motion: the samples from the time
// of strong_from to that of strong_to of the Arias intensity (Husid curve,
// timedomain/husid.h), T_D = their count × DT, G(f) = 2·|X(f)|²/T_D with X
// the Fourier transform DT·Σ a(j)·exp(−2πi·f·t(j)) taken by COOL on the
// segment padded with zeros to at least 100 s (bins of 0.01 Hz or finer);
// averaged over the bins from (1 − w)·f to (1 + w)·f. The table is
// interpolated log-log between its points; it is judged from psd_from_hz up
// at the dense frequencies inside the table.
//
// No I/O. Not checked: DT > 0, 0 ≤ damping < 1, an ascending design table
// with count ≥ 1, a PSD table of ascending positive values (the reader
// refuses others).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/check_verdict.h"

namespace rvtmatch {

inline constexpr int32_t kCheckPointsPerDecade = 100;

// The rule of a name. band_lo, band_hi are the band's limits (--band); the
// srp371 criteria fix their own (0.90, 1.30, at most 9 adjacent points below
// the target, DT ≤ 0.01 s, length ≥ 20 s, 0.1 to 50 Hz).
CheckRule CheckRuleOf(CheckName name, double band_lo, double band_hi);

// What the matching should aim at so that the record passes `rule`: every
// dense ordinate of the record's spectrum within lo·target .. hi·target,
// with the match centred on level·target. For band the level is the target
// itself, moved inside the band by a margin of 1.5 % when the band leaves
// the target near an edge; for srp371 the level is raised to 1.015 of the
// target while the band stays 0.90 to 1.30. On ten seeds and spectra that
// left at most 4 adjacent points of 100 a decade below the target and the
// highest ordinate at 1.28; a level of 1.03 pushed two of them above 1.30.
struct MatchAim {
  float lo;     // lowest ratio record / target allowed
  float hi;     // highest
  float level;  // the ratio the match aims at
};
MatchAim MatchAimOf(const CheckRule& rule);

struct CheckRangeInputs {
  double listed_lo_hz, listed_hi_hz;  // lowest and highest listed oscillator
  double design_lo_hz, design_hi_hz;  // first and last design frequency
  double dt;                          // time step of the record (s)
  double tmin_s = 0.0;                // period window; 0 and infinity: none
  double tmax_s = 0.0;
};

// The range judged (Hz), lo > hi when nothing is left.
struct CheckRange {
  double lo_hz = 0.0;
  double hi_hz = 0.0;
  bool empty() const { return !(lo_hz <= hi_hz) || !(lo_hz > 0.0); }
};
CheckRange CheckRangeOf(const CheckRule& rule, const CheckRangeInputs& in);

std::vector<double> DenseFrequencies(const CheckRange& range,
                                     int32_t per_decade = kCheckPointsPerDecade);

// The design table as the run read it: TFREQ(1..count) Hz, TVAL(1..count) in
// g (SA) or cm/s (SV).
struct DesignTable {
  const float* TFREQ;
  const float* TVAL;
  int32_t count;
  bool sv;
};

// INTERP(TFREQ, TVAL, count, float(f)) at each frequency.
std::vector<double> DenseTargets(const DesignTable& design, std::span<const double> freqs);

// PSA (g) or, with sv, PSV (cm/s) of the record at each frequency.
std::vector<double> DenseRecordSpectrum(std::span<const double> acc_g, double dt, double damping,
                                        bool sv, std::span<const double> freqs);

// Fills the spectrum part of the verdict from value(k) / target(k) at
// freqs(k): range, count, extremes, the stretches outside the band, the
// longest stretch below the target and those longer than the rule allows.
void JudgeSpectrum(const CheckRule& rule, std::span<const double> freqs,
                   std::span<const double> ratios, CheckVerdict& verdict);

// The time step and length (s) of a record of NPT samples at DT.
void JudgeRecordLength(const CheckRule& rule, int64_t NPT, double DT, CheckVerdict& verdict);

// A minimum PSD: frequencies (Hz) and one-sided PSD (g²/Hz).
struct PsdTable {
  std::vector<double> freq;
  std::vector<double> psd;
};

// The table at f (log-log between its points, the end values held).
double PsdTableAt(const PsdTable& table, double f);

// The averaged strong-motion PSD (g²/Hz) of A(1..N) at each frequency, and
// the strong-motion window (s).
struct StrongMotionPsd {
  std::vector<double> psd;
  double from_s = 0.0;
  double to_s = 0.0;
};
StrongMotionPsd StrongMotionPsdOf(const CheckRule& rule, std::span<const float> acc_g, float DT,
                                  std::span<const double> freqs);

// The PSD part of the verdict: psd(k) against the table at the freqs(k) from
// rule.psd_from_hz up that lie inside the table; no such frequency fails.
void JudgePsd(const CheckRule& rule, std::span<const double> freqs, std::span<const double> psd,
              const PsdTable& table, CheckVerdict& verdict);

// Sets verdict.passed from its parts.
void ConcludeVerdict(CheckVerdict& verdict);

// The whole check of a record (acc_g as written, NPT = its size, at DT)
// against the design table, at the deck's damping; a PSD table only when
// `psd` is not null (the PSD is taken of the samples rounded to single
// precision).
// With acc2_g (the second horizontal component of a pair, as long as
// acc_g) the spectrum judged is the pair's RotD100, or with rotd50 its
// RotD50 (spectrum/rotd.h); the PSD and length are those of acc_g.
struct RecordUnderCheck {
  std::span<const double> acc_g;
  float DT;
  double damping;
  DesignTable design;
  CheckRangeInputs range;
  std::span<const double> acc2_g = {};
  bool rotd50 = false;
};

// RotD100 (or RotD50) of a pair at each frequency, in PSA (g) or PSV (cm/s).
std::vector<double> DensePairSpectrum(std::span<const double> acc1_g,
                                      std::span<const double> acc2_g, double dt, double damping,
                                      bool sv, bool rotd50, std::span<const double> freqs);
CheckVerdict CheckRecord(const CheckRule& rule, const RecordUnderCheck& record,
                         const PsdTable* psd);

}  // namespace rvtmatch
