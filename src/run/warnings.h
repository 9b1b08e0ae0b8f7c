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

// The acceleration record, integrated from rest, ends far from rest (cm/s
// and cm); --baseline would correct it.
void WarnDrift(double end_velocity, double end_displacement);

}  // namespace rvtmatch
