// SIMPS: Simpson-rule integral of N + 1 equally spaced double samples, and
// BINOM: binomial coefficient as a single-precision real.
#pragma once

#include <cstdint>

namespace rvtmatch {

// SIMPS integrates Y(1)..Y(N+1) (Y[0]..Y[N]) at step H and stores the result
// in S (double). The running sum starts with Y(1) and then adds, one sample
// at a time in ascending order, 4·Y(2j) and then 2·Y(2j+1) for j = 1..N/2;
// finally S = (sum − Y(N+1)) · H / 3 with H widened to double.
// For even N these are the composite weights 1, 4, 2, ..., 2, 4, 1. For odd N
// the pairs stop at Y(N), so the last sample enters with weight −1 and the one
// before it with 2: this is the rule the moments are defined by, not a bug to
// be repaired. N = 0 gives 0; N = 1 gives (Y(1) − Y(2)) · H / 3.
// Not checked: N < 0 (reads Y(N+1) out of range).
void SIMPS(int32_t N, float H, const double Y[], double& S);

// SIMPS's rule one sample at a time, over the number type T (double, or a
// vector of doubles for integrands side by side, rvt/moments.h): the running
// sum starts with Y(1), takes SimpsonAddFour(sum, Y(2j)) and then
// SimpsonAddTwo(sum, Y(2j+1)) for j = 1..N/2, and SimpsonClose gives the
// integral. Doubling is written y + y, which is exactly 2·y, so that the
// adder takes it instead of the busier multiplier. Forced inline, vectors by
// reference (common/simd.h).
template <typename T>
[[gnu::always_inline]] inline void SimpsonAddFour(T& sum, const T& y) {
  sum += 4.0 * y;
}
template <typename T>
[[gnu::always_inline]] inline void SimpsonAddTwo(T& sum, const T& y) {
  sum += y + y;
}
template <typename T>
[[gnu::always_inline]] inline void SimpsonClose(const T& sum, const T& last, double H, T& S) {
  S = (sum - last) * H / 3.0;
}

// BINOM returns C(N, K) = N! / (K! (N − K)!) built by alternately dividing
// and multiplying in single precision so that no factorial is ever formed:
// R = 1; for j = 2..N: R /= j if j ≤ K, R /= j if j ≤ N − K, R *= j.
// N ≤ 1 gives 1.0. K outside 0..N is not checked (gives a meaningless value).
float BINOM(int32_t K, int32_t N);

}  // namespace rvtmatch
