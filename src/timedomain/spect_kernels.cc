#include "timedomain/spect_kernels.h"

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

#define RVTMATCH_LEVEL_BODY "timedomain/spect_lane_batch.inc"
#include "common/each_level.inc"

}  // namespace

void RunLaneBatch(SimdLevel level, const float ACC[], int32_t NS1, LaneUnit* const units[],
                  int32_t count) {
  RVTMATCH_AT_LEVEL(level, RunBatch(ACC, NS1, units, count));
}

}  // namespace rvtmatch
