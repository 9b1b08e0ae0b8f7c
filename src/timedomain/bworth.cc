#include "timedomain/bworth.h"

#include <cmath>

#include "common/limits.h"
#include "common/mathfns.h"
#include "timedomain/complexops.h"

namespace rvtmatch {

namespace {

// Bound on |Q| = prod |s − pk| ≤ (|s| + 1)^NP above which the product is
// formed in double: leaves a factor of 3e8 before the float range ends.
constexpr double kSinglePrecisionProductLimit = 1e30;

// 1 / prod_k (s − pk) with s = (0, s_imag), the factors multiplied in order
// k = 1..NP, in the precision T.
template <typename T>
std::complex<T> ReciprocalPoleProduct(float s_imag, int32_t NP) {
  const float two_np = static_cast<float>(2 * NP);
  std::complex<T> Q;
  for (int32_t k = 1; k <= NP; ++k) {
    const float theta = (static_cast<float>(2 * k - 1) / two_np + 0.5f) * kPi;
    const std::complex<T> factor(T(0) - T(std::cos(theta)), T(s_imag) - T(std::sin(theta)));
    Q = (k == 1) ? factor : ComplexProduct(Q, factor);
  }
  return ComplexReciprocal(Q);
}

}  // namespace

void BWORTH(float F, float FC, int32_t N, std::complex<float>& H) {
  H = {1.0f, 0.0f};
  const int32_t NP = N < 0 ? -N : N;
  if (NP == 0 || F == 0.0f) return;
  const float x = std::fabs(F / FC);
  const float s_imag = N > 0 ? x : -(1.0f / x);
  const float s_abs = std::fabs(s_imag);
  if (std::isinf(s_abs)) {
    H = {0.0f, 0.0f};
    return;
  }
  if (std::pow(static_cast<double>(s_abs) + 1.0, static_cast<double>(NP)) <=
      kSinglePrecisionProductLimit) {
    H = ReciprocalPoleProduct<float>(s_imag, NP);
    return;
  }
  const std::complex<double> wide = ReciprocalPoleProduct<double>(s_imag, NP);
  H = {static_cast<float>(wide.real()), static_cast<float>(wide.imag())};
}

void FilterPairResponse(float F, float FC1, int32_t NF1, float FC2, int32_t NF2,
                        std::complex<float>& H) {
  std::complex<float> H1, H2;
  BWORTH(F, FC1, NF1, H1);
  if (FC1 < 0.0f) H1 = ComplexReciprocal(H1);
  BWORTH(F, FC2, NF2, H2);
  if (FC2 < 0.0f) H2 = ComplexReciprocal(H2);
  H = ComplexProduct(H1, H2);
}

}  // namespace rvtmatch
