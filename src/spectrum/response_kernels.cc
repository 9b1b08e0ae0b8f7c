#include "spectrum/response_kernels.h"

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

#define RVTMATCH_LEVEL_BODY "spectrum/response_lane_batch.inc"
#include "common/each_level.inc"

}  // namespace

int32_t ResponseLaneCount(SimdLevel level) { return LaneCount(level) / 2; }

void PutConstants(const TransitionConstants<double>& c, int32_t lane, ResponseLaneUnit& u) {
  u.A11[lane] = c.A11;
  u.A12[lane] = c.A12;
  u.A21[lane] = c.A21;
  u.A22[lane] = c.A22;
  u.I1[lane] = c.I1;
  u.K[lane] = c.K;
  u.L[lane] = c.L;
}

void RunResponseBatch(SimdLevel level, const ResponseRecords& records,
                      ResponseLaneUnit* const units[], int32_t count) {
  RVTMATCH_AT_LEVEL(level, RunBatch(records, units, count));
}

}  // namespace rvtmatch
