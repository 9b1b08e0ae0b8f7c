// The instruction-set levels this processor runs, the portable one first:
// the levels a test of the fast paths compares with the plain loop.
#pragma once

#include <vector>

#include "common/simd.h"

namespace rvtmatch {

inline std::vector<SimdLevel> AvailableLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : {SimdLevel::kPortable, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    if (level == SimdLevel::kPortable || SimdLevelAvailable(level)) levels.push_back(level);
  }
  return levels;
}

}  // namespace rvtmatch
