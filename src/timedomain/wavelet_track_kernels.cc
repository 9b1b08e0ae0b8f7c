#include "timedomain/wavelet_track_kernels.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "common/simd.h"
#include "oscillator/step.h"

// The recurrence templates of oscillator/step.h are forced inline into each
// level's kernel, so no vector crosses a call boundary and the warning about
// the calling convention of wide vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace rvtmatch {
namespace {

// One copy of the kernel per level, each compiled for its instruction set.
namespace portable {
typedef float Vec __attribute__((vector_size(16)));
#include "timedomain/wavelet_track_batch.inc"
}  // namespace portable

#if RVTMATCH_X86_LEVELS
RVTMATCH_TARGET_PUSH("avx2")
namespace avx2 {
typedef float Vec __attribute__((vector_size(32)));
#include "timedomain/wavelet_track_batch.inc"
}  // namespace avx2
RVTMATCH_TARGET_POP

RVTMATCH_TARGET_PUSH("avx512f")
namespace avx512 {
typedef float Vec __attribute__((vector_size(64)));
#include "timedomain/wavelet_track_batch.inc"
}  // namespace avx512
RVTMATCH_TARGET_POP
#endif

}  // namespace

void TrackLaneBatch(SimdLevel level, const float A[], int32_t N, TrackUnit* const units[],
                    int32_t count) {
  switch (level) {
#if RVTMATCH_X86_LEVELS
    case SimdLevel::kAvx512:
      avx512::TrackBatch(A, N, units, count);
      return;
    case SimdLevel::kAvx2:
      avx2::TrackBatch(A, N, units, count);
      return;
#endif
    default:
      portable::TrackBatch(A, N, units, count);
      return;
  }
}

}  // namespace rvtmatch
