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

#define RVTMATCH_LEVEL_BODY "timedomain/cool_stages.inc"
#include "common/each_level.inc"

}  // namespace

void RunCoolStages(SimdLevel level, int32_t N, const float WRD[], const float WIS[], float X[]) {
  RVTMATCH_AT_LEVEL(level, RunStages(N, WRD, WIS, X));
}

}  // namespace rvtmatch
