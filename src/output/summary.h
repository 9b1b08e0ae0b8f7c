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
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "common/field_table.h"
#include "common/run_options.h"
#include "output/summary_results.h"

namespace rvtmatch {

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

// Every field of MatchStats, in order, for the Python module's result.
template <typename T>
using MatchField = Field<MatchStats, T>;
inline constexpr std::tuple kMatchFields{
    MatchField<int32_t>{"count", &MatchStats::count,
                        "oscillators in the period range with a defined ratio"},
    MatchField<float>{"first_hz", &MatchStats::first_hz, "the lowest frequency among them (Hz)"},
    MatchField<float>{"last_hz", &MatchStats::last_hz, "the highest frequency among them (Hz)"},
    MatchField<float>{"min", &MatchStats::min, "the smallest ratio"},
    MatchField<float>{"max", &MatchStats::max, "the largest ratio"},
    MatchField<double>{"mean", &MatchStats::mean, "the mean ratio"},
    MatchField<int32_t>{"below", &MatchStats::below, "ratios below the band (0.9)"},
    MatchField<int32_t>{"above", &MatchStats::above, "ratios above the band (1.3)"},
    MatchField<int32_t>{"undefined", &MatchStats::undefined,
                        "oscillators in the range without a design value"},
    MatchField<std::vector<float>>{"below_hz", &MatchStats::below_hz,
                                   "where the ratios below the band are (Hz)"},
    MatchField<std::vector<float>>{"above_hz", &MatchStats::above_hz,
                                   "where the ratios above the band are (Hz)"},
};
static_assert(std::tuple_size_v<decltype(kMatchFields)> == AggregateFieldCount<MatchStats>(),
              "every field of MatchStats has its entry in kMatchFields");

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
