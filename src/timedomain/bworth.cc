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

// (|s| + 1)^NP ≤ 1e30 without evaluating the power, where that is plain:
// 2^99, 4^49 and 16^24 are all below 8e29, so within these bounds the
// power (however rounded) is below the limit and the answer is the same.
bool ClearlyWithinSinglePrecision(float s_abs, int32_t NP) {
  return (s_abs <= 1.0f && NP <= 99) || (s_abs <= 3.0f && NP <= 49) || (s_abs <= 15.0f && NP <= 24);
}

// 1 / prod_k (s − pk) with s = (0, s_imag), the factors multiplied in order
// k = 1..NP, in the precision T; the poles from poles.Pole(k).
template <typename T>
std::complex<T> ReciprocalPoleProduct(float s_imag, const ButterworthFilter& poles, int32_t NP) {
  std::complex<T> Q;
  for (int32_t k = 1; k <= NP; ++k) {
    const std::complex<float> p = poles.Pole(k);
    const std::complex<T> factor(T(0) - T(p.real()), T(s_imag) - T(p.imag()));
    Q = (k == 1) ? factor : ComplexProduct(Q, factor);
  }
  return ComplexReciprocal(Q);
}

}  // namespace

ButterworthFilter::ButterworthFilter(float FC, int32_t N)
    : FC_(FC), N_(N), NP_(N < 0 ? -N : N), two_np_(static_cast<float>(2 * NP_)) {
  if (NP_ > kMaxFilterOrder) return;
  for (int32_t k = 1; k <= NP_; ++k) poles_[static_cast<size_t>(k - 1)] = PoleOf(k);
}

std::complex<float> ButterworthFilter::PoleOf(int32_t k) const {
  const float theta = (static_cast<float>(2 * k - 1) / two_np_ + 0.5f) * kPi;
  return {std::cos(theta), std::sin(theta)};
}

std::complex<float> ButterworthFilter::Pole(int32_t k) const {
  return NP_ > kMaxFilterOrder ? PoleOf(k) : poles_[static_cast<size_t>(k - 1)];
}

void ButterworthFilter::Response(float F, std::complex<float>& H) const {
  H = {1.0f, 0.0f};
  if (NP_ == 0 || F == 0.0f) return;
  const float x = std::fabs(F / FC_);
  const float s_imag = N_ > 0 ? x : -(1.0f / x);
  const float s_abs = std::fabs(s_imag);
  if (std::isinf(s_abs)) {
    H = {0.0f, 0.0f};
    return;
  }
  if (ClearlyWithinSinglePrecision(s_abs, NP_) ||
      std::pow(static_cast<double>(s_abs) + 1.0, static_cast<double>(NP_)) <=
          kSinglePrecisionProductLimit) {
    H = ReciprocalPoleProduct<float>(s_imag, *this, NP_);
    return;
  }
  const std::complex<double> wide = ReciprocalPoleProduct<double>(s_imag, *this, NP_);
  H = {static_cast<float>(wide.real()), static_cast<float>(wide.imag())};
}

void BWORTH(float F, float FC, int32_t N, std::complex<float>& H) {
  ButterworthFilter(FC, N).Response(F, H);
}

FilterPair::FilterPair(float FC1, int32_t NF1, float FC2, int32_t NF2)
    : first_(FC1, NF1), second_(FC2, NF2), invert_first_(FC1 < 0.0f), invert_second_(FC2 < 0.0f) {}

void FilterPair::Response(float F, std::complex<float>& H) const {
  std::complex<float> H1, H2;
  first_.Response(F, H1);
  if (invert_first_) H1 = ComplexReciprocal(H1);
  second_.Response(F, H2);
  if (invert_second_) H2 = ComplexReciprocal(H2);
  H = ComplexProduct(H1, H2);
}

void FilterPairResponse(float F, float FC1, int32_t NF1, float FC2, int32_t NF2,
                        std::complex<float>& H) {
  FilterPair(FC1, NF1, FC2, NF2).Response(F, H);
}

}  // namespace rvtmatch
