// The inner loops of the least-squares step of the wavelet matching
// (wavelet_match.h, step 3): the normal equations, a row of C at a time,
// and the row operation of Gaussian elimination, compiled once per
// instruction-set level. Each output element is one product and one
// addition or subtraction in double, in the order of the scalar loop (no
// sum is reassociated), so every level gives the same bits; the level
// changes the speed only. A level the processor lacks runs at
// RunnableLevel(level). Part of the speed layer
// (common/simd.h).
#pragma once

#include <cstdint>

#include "common/simd.h"

namespace rvtmatch {

// For the row r of C (M entries) and its change wanted rk: the upper
// triangle of CᵀC, P(i, j) += r(i)·r(j) for j ≥ i (P row-major, M×M), and
// Cᵀ·rhs, p(i) += r(i)·rk.
void AddRowProducts(SimdLevel level, const double r[], double rk, int32_t M, double P[],
                    double p[]);

// to(j) −= f·from(j), j = 0..count−1.
void SubtractMultiple(SimdLevel level, double f, const double from[], double to[], int32_t count);

}  // namespace rvtmatch
