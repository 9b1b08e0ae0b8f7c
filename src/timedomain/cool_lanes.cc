#include "timedomain/cool_lanes.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "common/simd.h"

// Every helper below is inlined into its level's stage loops, so no vector
// crosses a call boundary and the warning about the calling convention of
// wide vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace rvtmatch {
namespace {

namespace portable {
typedef float Vec __attribute__((vector_size(16)));
#include "timedomain/cool_stages.inc"
}  // namespace portable

#if RVTMATCH_X86_LEVELS
RVTMATCH_TARGET_PUSH("avx2")
namespace avx2 {
typedef float Vec __attribute__((vector_size(32)));
#include "timedomain/cool_stages.inc"
}  // namespace avx2
RVTMATCH_TARGET_POP

RVTMATCH_TARGET_PUSH("avx512f")
namespace avx512 {
typedef float Vec __attribute__((vector_size(64)));
#include "timedomain/cool_stages.inc"
}  // namespace avx512
RVTMATCH_TARGET_POP
#endif

}  // namespace

void RunCoolStages(SimdLevel level, int32_t N, const float WRD[], const float WIS[], float X[]) {
  switch (level) {
#if RVTMATCH_X86_LEVELS
    case SimdLevel::kAvx512:
      avx512::RunStages(N, WRD, WIS, X);
      return;
    case SimdLevel::kAvx2:
      avx2::RunStages(N, WRD, WIS, X);
      return;
#endif
    default:
      portable::RunStages(N, WRD, WIS, X);
      return;
  }
}

}  // namespace rvtmatch
