// The run summary printed by --summary, and the match statistics it shows.
//
// The statistics look at the listed oscillators (all of them, or those whose
// period lies in a range such as a design code's, given by --match-range) and
// at the ratio of the time-domain spectrum to the design spectrum there: the
// smallest, the largest, the mean, and which fall below or above a band
// around the target (0.9 to 1.3 by default; ratios on the band's edges count
// as inside).
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "output/summary_results.h"

namespace rvtmatch {

struct MatchWindow {
  // Periods (s) of the oscillators checked, edges included; by default all.
  double tmin_s = 0.0;
  double tmax_s = std::numeric_limits<double>::infinity();
  float band_lo = 0.9f;
  float band_hi = 1.3f;
  bool all() const { return tmin_s == 0.0 && tmax_s == std::numeric_limits<double>::infinity(); }
};

struct MatchStats {
  int32_t count = 0;      // oscillators in the window with a defined ratio
  float first_hz = 0.0f;  // lowest and highest frequency among them
  float last_hz = 0.0f;
  float min = 0.0f;  // smallest, largest ratio
  float max = 0.0f;
  double mean = 0.0;                      // mean ratio (summed in double)
  int32_t below = 0;                      // ratios below band_lo
  int32_t above = 0;                      // ratios above band_hi
  int32_t undefined = 0;                  // oscillators in the window whose ratio is NaN
  std::vector<float> below_hz, above_hz;  // where they are, in list order (Hz)
};

// value(i) / target(i) for each i, NaN where the target is zero or where
// either array has no entry i (the shorter array gives the length; an empty
// array gives an empty result).
std::vector<float> SpectralRatios(std::span<const float> value, std::span<const float> target);

// Statistics of ratio(i) over the i whose period 1 / freq(i) lies in
// [tmin_s, tmax_s] (to a relative 1e-6, so that 0.2 s takes in 5 Hz). freq
// and ratio have the same length (the shorter counts). With no defined ratio
// in the window, count is 0 and the other values are 0.
MatchStats MatchStatistics(std::span<const float> freq, std::span<const float> ratio,
                           const MatchWindow& window = {});

// The summary text: scenario (MW, R, stress drop), seed used, peaks of the
// output records, the match statistics given (shown only when the run had
// a design spectrum and time histories) and the files written.
std::string SummaryText(const RunResults& results, const MatchStats& stats,
                        const MatchWindow& window = {});

}  // namespace rvtmatch
