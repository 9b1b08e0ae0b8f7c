// Warnings on standard error for conditions the run survives but the user
// should know about. Each names what happened and what the run did instead.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/blocks.h"

namespace rvtmatch {

// The correction ratios are interpolated over the whole frequency list,
// entries 1 and 2 included; when it does not ascend, frequencies below its
// first entry are never corrected.
void WarnIfListDoesNotAscend(const FREQLIST& fl, const SPDATA& sp);

// Oscillators whose computed response was zero: their ratio stayed 1.0.
void WarnZeroResponses(std::string_view stage, const std::vector<int32_t>& entries,
                       const FREQLIST& fl);

// A record whose peak was zero: it was kept as synthesised.
void WarnZeroPeak(std::string_view record);

// A ratio of the peaks whose denominator, the peak of record, is zero: the
// report prints the ratio as 0.
void WarnZeroRatio(std::string_view record, std::string_view ratio);

// Each warning is one line on standard error; a failed write throws Failure.

}  // namespace rvtmatch
