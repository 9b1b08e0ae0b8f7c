#include "timedomain/response_kernels.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "common/simd.h"
#include "oscillator/transition.h"

// The step template of oscillator/transition.h is forced inline into each
// level's kernel, so no vector crosses a call boundary and the warning about
// the calling convention of wide vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace rvtmatch {
namespace {

// One copy of the kernel per level, each compiled for its instruction set:
// GCC vector types give element-wise IEEE arithmetic, one instruction per
// operation at that level.
namespace portable {
typedef double Vec __attribute__((vector_size(16)));
#include "timedomain/response_lane_batch.inc"
}  // namespace portable

#if RVTMATCH_X86_LEVELS
RVTMATCH_TARGET_PUSH("avx2")
namespace avx2 {
typedef double Vec __attribute__((vector_size(32)));
#include "timedomain/response_lane_batch.inc"
}  // namespace avx2
RVTMATCH_TARGET_POP

RVTMATCH_TARGET_PUSH("avx512f")
namespace avx512 {
typedef double Vec __attribute__((vector_size(64)));
#include "timedomain/response_lane_batch.inc"
}  // namespace avx512
RVTMATCH_TARGET_POP
#endif

}  // namespace

int32_t ResponseLaneCount(SimdLevel level) { return LaneCount(level) / 2; }

void RunResponseBatch(SimdLevel level, const ResponseRecords& records,
                      ResponseLaneUnit* const units[], int32_t count) {
  switch (level) {
#if RVTMATCH_X86_LEVELS
    case SimdLevel::kAvx512:
      avx512::RunBatch(records, units, count);
      return;
    case SimdLevel::kAvx2:
      avx2::RunBatch(records, units, count);
      return;
#endif
    default:
      portable::RunBatch(records, units, count);
      return;
  }
}

}  // namespace rvtmatch
