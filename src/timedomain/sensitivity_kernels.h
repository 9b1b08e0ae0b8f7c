// The inner sum of a sensitivity of the wavelet matching (wavelet_match.h,
// step 3): an oscillator's response at one sample to one wavelet, the
// wavelet's samples against the oscillator's unit response kept in single
// precision, compiled once per instruction-set level. The sum runs in
// sixteen running sums in double (sum l takes the terms l, l + 16, ...),
// added in a fixed tree at the end, the last terms short of sixteen
// added one by one to the first: every level forms the same sums in the
// same order and gives the same bits; the level changes the speed only. A
// level the processor supports (SimdLevelAvailable) is the caller's
// business. Part of the speed layer (common/simd.h).
#pragma once

#include <cstdint>

#include "common/simd.h"

namespace rvtmatch {

// Σ w(n)·K(m − n) for n = from..to (nothing when from > to), in double.
double WaveletResponseAt(SimdLevel level, const double w[], const float K[], int32_t from,
                         int32_t to, int32_t m);

}  // namespace rvtmatch
