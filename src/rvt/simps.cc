/*
 * Integrates sampled values by Simpson's rule and forms binomial coefficients, two independent
 * functions without shared state.
 */
#include "rvt/simps.h"

namespace rvtmatch {

void SIMPS(int32_t N, float H, const double Y[], double& S) {
  auto y = [&](int32_t j) { return Y[j - 1]; };
  const int32_t M = N / 2;
  double sum = y(1);
  for (int32_t j = 1; j <= M; ++j) {
    SimpsonAddFour(sum, y(2 * j));
    SimpsonAddTwo(sum, y(2 * j + 1));
  }
  SimpsonClose(sum, y(N + 1), static_cast<double>(H), S);
}

float BINOM(int32_t K, int32_t N) {
  float R = 1.0f;
  for (int32_t j = 2; j <= N; ++j) {
    const float fj = static_cast<float>(j);
    if (j <= K) R = R / fj;
    if (j <= N - K) R = R / fj;
    // For K = 2, N = 4, R runs 0.5, 1.5, 6.
    R = R * fj;
  }
  return R;
}

}  // namespace rvtmatch
