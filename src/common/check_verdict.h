// The acceptance checks of a written acceleration record (--check) and their
// verdict, as plain values: the rule asked for, what was judged and where it
// failed. The time-domain subsystem judges (timedomain/record_check.h); the
// report, the summary, the console and Python show the verdict.
//
// Ratios are record / target: the response spectrum of the record written,
// at the deck's damping, over the design spectrum interpolated as the run
// interpolates it, both in the design spectrum's quantity (SA in g or SV in
// cm/s).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rvtmatch {

enum class CheckName {
  kBand,    // every dense ordinate within the band around the target
  kSrp371,  // the one-record acceptance criteria of the US NRC review plan 3.7.1
};

struct CheckRule {
  CheckName name = CheckName::kBand;
  double band_lo = 0.90;  // lowest and highest ratio allowed (edges pass)
  double band_hi = 1.30;
  // The most adjacent dense points below the target (ratio < 1); 0: any.
  int32_t max_points_below_target = 0;
  double max_dt = 0.0;      // largest time step allowed (s); 0: any
  double min_length = 0.0;  // shortest record allowed, (NPT − 1)·DT (s); 0: any
  // The rule's own frequency range (Hz): 0.1 to 50 Hz or the Nyquist
  // frequency for srp371; for band (both 0) the listed oscillators that the
  // design spectrum covers.
  double range_lo_hz = 0.0;
  double range_hi_hz = 0.0;
  // With a minimum power spectral density: judged from this frequency up,
  // averaged over ±psd_window in frequency, over the strong motion from
  // strong_from to strong_to of the Arias intensity.
  double psd_from_hz = 0.3;
  double psd_window = 0.20;
  double strong_from = 0.05;
  double strong_to = 0.75;
};

// Adjacent dense points that break one criterion: the first and last
// frequency (Hz), how many points, and the worst ratio among them and where.
struct CheckStretch {
  double from_hz = 0.0;
  double to_hz = 0.0;
  int32_t points = 0;
  double worst = 0.0;
  double worst_hz = 0.0;
};

struct CheckVerdict {
  bool asked = false;  // a check was asked for (--check)
  CheckRule rule;
  bool passed = false;
  std::string name;       // "band" or "srp371"
  std::string quantity;   // "SA" (g) or "SV" (cm/s), as the design spectrum
  std::string pair_rotd;  // "RotD100" or "RotD50" when a pair is judged; empty for one record
  double damping = 0.0;   // of the oscillators, fraction of critical

  // The dense spectrum: points per decade, range (Hz), the number of points,
  // the smallest and largest ratio and where.
  int32_t per_decade = 100;
  double lo_hz = 0.0, hi_hz = 0.0;
  int32_t points = 0;
  double min_ratio = 0.0, min_hz = 0.0;
  double max_ratio = 0.0, max_hz = 0.0;
  // The points themselves: frequency (Hz), target and record in the
  // quantity of the design spectrum.
  std::vector<double> dense_freq, dense_target, dense_value;
  std::vector<CheckStretch> below_band;  // stretches with ratios below band_lo
  std::vector<CheckStretch> above_band;  // and above band_hi
  // The longest stretch below the target (points = 0 when none), and every
  // stretch longer than the rule allows.
  CheckStretch longest_below_target;
  std::vector<CheckStretch> long_below_target;

  // The record: its time step and length (s) and whether the rule takes them.
  double dt = 0.0;
  double length = 0.0;
  bool dt_passed = true;
  bool length_passed = true;

  // The power spectral density over the strong motion (with --min-psd):
  // ratios of the averaged PSD to the table, the stretches below 1, the
  // smallest ratio and where, and the strong-motion window (s).
  bool psd_checked = false;
  bool psd_passed = true;
  int32_t psd_points = 0;
  double psd_min_ratio = 0.0, psd_min_hz = 0.0;
  std::vector<CheckStretch> psd_below;
  double strong_from_s = 0.0, strong_to_s = 0.0;

  bool spectrum_passed() const {
    return below_band.empty() && above_band.empty() && long_below_target.empty() && points > 0;
  }
};

}  // namespace rvtmatch
