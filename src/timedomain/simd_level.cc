/*
 * Picks the vector level at run time from what the processor reports, and gives the number of
 * float lanes that goes with it.
 */
#include "timedomain/simd_level.h"

namespace rvtmatch {

bool SimdLevelAvailable(SimdLevel level) {
  switch (level) {
    case SimdLevel::kPortable:
      return true;
#if defined(__x86_64__) && defined(__GNUC__)
    case SimdLevel::kAvx2:
      return __builtin_cpu_supports("avx2");
    case SimdLevel::kAvx512:
      return __builtin_cpu_supports("avx512f");
#endif
    // Also catches the AVX levels where their cases are not compiled in, so BestSimdLevel falls
    // back to kPortable.
    default:
      return false;
  }
}

SimdLevel BestSimdLevel() {
  if (SimdLevelAvailable(SimdLevel::kAvx512)) return SimdLevel::kAvx512;
  if (SimdLevelAvailable(SimdLevel::kAvx2)) return SimdLevel::kAvx2;
  return SimdLevel::kPortable;
}

int32_t LaneCount(SimdLevel level) {
  switch (level) {
    case SimdLevel::kAvx512:
      return 16;
    case SimdLevel::kAvx2:
      return 8;
    default:
      return 4;
  }
}

}  // namespace rvtmatch
