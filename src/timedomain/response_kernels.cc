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

#define RVTMATCH_LEVEL_BODY "timedomain/response_lane_batch.inc"
#include "common/each_level.inc"

}  // namespace

int32_t ResponseLaneCount(SimdLevel level) { return LaneCount(level) / 2; }

void RunResponseBatch(SimdLevel level, const ResponseRecords& records,
                      ResponseLaneUnit* const units[], int32_t count) {
  RVTMATCH_AT_LEVEL(level, RunBatch(records, units, count));
}

}  // namespace rvtmatch
