// The acceptance check of the acceleration record written (--check, --band,
// --min-psd) and the warning of a run without it: the options, the table of
// a minimum PSD, the record as written, and the verdict
// (timedomain/record_check.h) for the run sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/blocks.h"
#include "common/check_verdict.h"
#include "common/run_options.h"
#include "timedomain/record_check.h"

namespace rvtmatch {

// "band" or "srp371"; nothing for another name.
std::optional<CheckName> CheckNameOf(const std::string& text);

// The table of a minimum PSD: one frequency (Hz) and one one-sided PSD
// (g²/Hz) per line, blank lines and lines starting with '#' skipped; at
// least two rows, frequencies ascending, every value positive and finite.
// A Failure names the file and the line.
PsdTable ReadPsdTable(const std::string& path);

// The band the warning of a run without a check looks at: a match that
// plainly failed.
inline constexpr double kWarnBandLo = 0.80;
inline constexpr double kWarnBandHi = 1.50;

// The samples THOUT(1..NPT) as a time-history file holds them: each written
// in E12.5 and read back.
std::vector<double> AsWritten(const float THOUT[], int32_t NPT);

// The verdict of `rule` on the acceleration record written (`written`, g, at
// the run's DT) against the run's design table, at the deck's damping, over
// the listed oscillators (entries 3..NFREQ) and the period window of
// --match-range when the choices give one. psd may be null.
// With written2 (the second component of a pair, as written) the pair's
// RotD100, or with rotd50 its RotD50, is judged.
CheckVerdict CheckWrittenRecord(const CheckRule& rule, const RunChoices& choices,
                                const RunContext& ctx, std::span<const double> written,
                                const PsdTable* psd, std::span<const double> written2 = {},
                                bool rotd50 = false);

}  // namespace rvtmatch
