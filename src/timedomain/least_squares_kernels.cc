#include "timedomain/least_squares_kernels.h"

#include <cstddef>

#include "common/simd.h"

namespace rvtmatch {
namespace {

// One copy of the loops per level, each compiled for its instruction set.
namespace portable {
#include "timedomain/least_squares_rows.inc"
}  // namespace portable

#if RVTMATCH_X86_LEVELS
RVTMATCH_TARGET_PUSH("avx2")
namespace avx2 {
#include "timedomain/least_squares_rows.inc"
}  // namespace avx2
RVTMATCH_TARGET_POP

RVTMATCH_TARGET_PUSH("avx512f")
namespace avx512 {
#include "timedomain/least_squares_rows.inc"
}  // namespace avx512
RVTMATCH_TARGET_POP
#endif

}  // namespace

void AddRowProducts(SimdLevel level, const double r[], double rk, int32_t M, double P[],
                    double p[]) {
  switch (level) {
#if RVTMATCH_X86_LEVELS
    case SimdLevel::kAvx512:
      return avx512::AddRowProducts(r, rk, M, P, p);
    case SimdLevel::kAvx2:
      return avx2::AddRowProducts(r, rk, M, P, p);
#endif
    default:
      return portable::AddRowProducts(r, rk, M, P, p);
  }
}

void SubtractMultiple(SimdLevel level, double f, const double from[], double to[], int32_t count) {
  switch (level) {
#if RVTMATCH_X86_LEVELS
    case SimdLevel::kAvx512:
      return avx512::SubtractMultiple(f, from, to, count);
    case SimdLevel::kAvx2:
      return avx2::SubtractMultiple(f, from, to, count);
#endif
    default:
      return portable::SubtractMultiple(f, from, to, count);
  }
}

}  // namespace rvtmatch
