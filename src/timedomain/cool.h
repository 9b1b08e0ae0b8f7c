// COOL: in-place radix-2 decimation-in-time FFT of N = 2^NN complex values.
//
// X holds the values interleaved (real part first): element k, counted from
// 1, occupies X[2k-2] and X[2k-1]. On return element k+1 holds
//   sum_{j=0}^{N-1} x(j+1) · exp(i · SIGNI · 2π · j · k / N),
// so SIGNI = -1 is the forward and SIGNI = +1 the inverse transform. There is
// no scaling in either direction: forward then inverse gives N times the
// input; the callers apply every scale factor.
//
// Single precision throughout. Each twiddle factor is evaluated directly by a
// cosine and a sine of its angle θ = ((M−1)·(SIGNI·π))/L (SIGNI·π formed once
// per call, π = 3.1415927), once per M in each stage; there are no tables and
// no recurrences, so the digits do not depend on N beyond the algorithm.
// Allocation-free. NN must be at least 1 (not checked).
//
// Two implementations give the same bits. The three-argument COOL is the
// plain transcription. The one with a CoolTwiddles scratch (on the fast
// kernel path, common/kernel_path.h; on the straightforward path it is the
// plain one) evaluates each distinct angle once per call and runs the
// butterflies in memory order, several to a vector at the widest level the
// processor offers (cool_lanes.h):
//  - stage L's angle for M is the last stage's (L = N/2) for
//    M' − 1 = (M − 1)·N/(2L): the product (M'−1)·(SIGNI·π) is the product
//    (M−1)·(SIGNI·π) times a power of two, exactly, and so is the divisor,
//    so the rounded quotient, and its cosine and sine, are the same floats;
//    the N/2 angles of the last stage are evaluated and the smaller stages
//    take every other value of the next larger one;
//  - the butterflies of one stage touch disjoint pairs, so their order does
//    not change a bit;
//  - the bit-reversal reordering is the same permutation, its index
//    advanced by bit flips instead of the counting loop.
// The scratch keeps only the twiddles between calls; 2^NN ≤ MAXT is the
// caller's business.
#pragma once

#include <array>
#include <cstdint>

#include "common/limits.h"
#include "common/simd.h"

namespace rvtmatch {

void COOL(int32_t NN, float X[], float SIGNI);

// Twiddles of every stage of one call, stage L at indices 2L .. 4L−1, two
// entries per twiddle so that they line up with the interleaved data. They
// depend only on N and the direction, so a call with the N and SIGNI of the
// previous call on the same scratch reuses them (the same floats).
struct CoolTwiddles {
  std::array<float, 2 * MAXT> WRD{};  // (cos θ, cos θ)
  std::array<float, 2 * MAXT> WIS{};  // (−sin θ, sin θ)
  int32_t filled_N = 0;               // N and SIGNI·π of the stored twiddles;
  float filled_signed_pi = 0.0f;      // N = 0: none stored
};

void COOL(int32_t NN, float X[], float SIGNI, CoolTwiddles& twiddles);

// The same at a chosen level (run at RunnableLevel(level)), for tests and
// benchmarks.
void COOLAtLevel(SimdLevel level, int32_t NN, float X[], float SIGNI, CoolTwiddles& twiddles);

}  // namespace rvtmatch
