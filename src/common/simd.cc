#include "common/simd.h"

namespace rvtmatch {
namespace {

SimdLevel DetectBestLevel() {
#if RVTMATCH_X86_LEVELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return SimdLevel::kAvx512;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
#endif
  return SimdLevel::kPortable;
}

}  // namespace

SimdLevel BestSimdLevel() {
  static const SimdLevel best = DetectBestLevel();
  return best;
}

// Relies on the enumerators ascending in width: with kAvx2 (1) as best, kAvx512 (2) gives false.
bool SimdLevelAvailable(SimdLevel level) { return level <= BestSimdLevel(); }

SimdLevel RunnableLevel(SimdLevel level) {
  return level <= BestSimdLevel() ? level : BestSimdLevel();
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
