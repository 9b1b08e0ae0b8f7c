// The butterfly stages of the fast COOL (cool.h) at a chosen instruction-set
// level: after the bit-reversal reordering, stages L = 1, 2, 4, ... N/2 over
// the interleaved complex X(1..N), with the twiddles of stage L at
// WRD/WIS[2L .. 4L) laid out per complex lane: WRD = (cos θ, cos θ),
// WIS = (−sin θ, sin θ). Each butterfly's arithmetic is COOL's, bit for bit;
// the butterflies of a stage run in memory order, several to a vector.
// Runs at RunnableLevel(level) (common/simd.h); N a power of two ≥ 2.
#pragma once

#include <cstdint>

#include "common/simd.h"

namespace rvtmatch {

void RunCoolStages(SimdLevel level, int32_t N, const float WRD[], const float WIS[], float X[]);

}  // namespace rvtmatch
