#include "oscillator/transition.h"

#include <cstdint>

namespace rvtmatch {

namespace {

// Terms of the series: with ω·h ≤ 1 the n-th term is below 2.5^n/n! of the
// first, under 1e-22 of it at n = 40.
constexpr int32_t kSeriesTerms = 40;

}  // namespace

TransitionConstants<double> TransitionConstantsOf(double W, double D, double h) {
  // q(n) = g⁽ⁿ⁾(0)·hⁿ/n!, from g(0) = 0, g'(0) = 1 and
  // g⁽ⁿ⁺²⁾ = −2ξω·g⁽ⁿ⁺¹⁾ − ω²·g⁽ⁿ⁾.
  const double b = 2.0 * D * W * h;
  const double c = (W * h) * (W * h);
  double q_prev = 0.0, q = h;  // q(0), q(1)
  double g = 0.0, g_slope = 0.0, k = 0.0, l = 0.0;
  for (int32_t n = 1; n <= kSeriesTerms; ++n) {
    const double fn = static_cast<double>(n);
    g += q;                              // g(h) = Σ q(n)
    g_slope += fn * q;                   // h·g'(h) = Σ n·q(n)
    l += q / (fn + 1.0);                 // I1/h = Σ q(n)/(n+1)
    k += q / ((fn + 1.0) * (fn + 2.0));  // K/h = Σ q(n)/((n+1)(n+2))
    const double q_next = -(b * q) / (fn + 1.0) - (c * q_prev) / (fn * (fn + 1.0));
    q_prev = q;
    q = q_next;
  }
  TransitionConstants<double> t{};
  t.A12 = g;
  t.A22 = g_slope / h;
  t.A11 = t.A22 + 2.0 * D * W * g;
  t.A21 = -(W * W) * g;
  t.I1 = l * h;
  t.K = k * h;
  t.L = l;
  return t;
}

}  // namespace rvtmatch
