#include "timedomain/sensitivity_kernels.h"

#include "common/simd.h"

namespace rvtmatch {
namespace {

// One copy of the sum per level, each compiled for its instruction set.
namespace portable {
#include "timedomain/sensitivity_sums.inc"
}  // namespace portable

#if RVTMATCH_X86_LEVELS
RVTMATCH_TARGET_PUSH("avx2")
namespace avx2 {
#include "timedomain/sensitivity_sums.inc"
}  // namespace avx2
RVTMATCH_TARGET_POP

RVTMATCH_TARGET_PUSH("avx512f")
namespace avx512 {
#include "timedomain/sensitivity_sums.inc"
}  // namespace avx512
RVTMATCH_TARGET_POP
#endif

}  // namespace

double WaveletResponseAt(SimdLevel level, const double w[], const float K[], int32_t from,
                         int32_t to, int32_t m) {
  switch (level) {
#if RVTMATCH_X86_LEVELS
    case SimdLevel::kAvx512:
      return avx512::WaveletResponseAt(w, K, from, to, m);
    case SimdLevel::kAvx2:
      return avx2::WaveletResponseAt(w, K, from, to, m);
#endif
    default:
      return portable::WaveletResponseAt(w, K, from, to, m);
  }
}

}  // namespace rvtmatch
