// The vector instruction sets the time-domain kernels can run on, chosen at
// run time so that the default build runs on any x86-64 processor and uses
// the widest vectors the one at hand offers. Lane arithmetic is IEEE single
// precision at every level, so the level changes speed, never a digit.
#pragma once

#include <cstdint>

namespace rvtmatch {

enum class SimdLevel : int32_t {
  kPortable,  // 4 lanes in the base instruction set (SSE2 on x86-64)
  kAvx2,      // 8 lanes
  kAvx512,    // 16 lanes
};

// Whether this processor (and operating system) can run the level.
bool SimdLevelAvailable(SimdLevel level);

// The widest available level.
SimdLevel BestSimdLevel();

int32_t LaneCount(SimdLevel level);

}  // namespace rvtmatch
