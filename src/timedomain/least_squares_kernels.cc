#include "timedomain/least_squares_kernels.h"

#include <cstddef>

#include "common/simd.h"

namespace rvtmatch {
namespace {

#define RVTMATCH_LEVEL_BODY "timedomain/least_squares_rows.inc"
#include "common/each_level.inc"

}  // namespace

void AddRowProducts(SimdLevel level, const double r[], double rk, int32_t M, double P[],
                    double p[]) {
  RVTMATCH_AT_LEVEL(level, AddRowProducts(r, rk, M, P, p));
}

void SubtractMultiple(SimdLevel level, double f, const double from[], double to[], int32_t count) {
  RVTMATCH_AT_LEVEL(level, SubtractMultiple(f, from, to, count));
}

}  // namespace rvtmatch
