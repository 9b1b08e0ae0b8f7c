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
#pragma once

#include <cstdint>

namespace rvtmatch {

void COOL(int32_t NN, float X[], float SIGNI);

}  // namespace rvtmatch
