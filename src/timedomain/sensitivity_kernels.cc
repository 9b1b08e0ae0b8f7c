#include "timedomain/sensitivity_kernels.h"

#include "common/simd.h"

namespace rvtmatch {
namespace {

#define RVTMATCH_LEVEL_BODY "timedomain/sensitivity_sums.inc"
#include "common/each_level.inc"

}  // namespace

double WaveletResponseAt(SimdLevel level, const double w[], const float K[], int32_t from,
                         int32_t to, int32_t m) {
  double sum = 0.0;
  RVTMATCH_AT_LEVEL(level, WaveletResponseAt(w, K, from, to, m, sum));
  return sum;
}

}  // namespace rvtmatch
