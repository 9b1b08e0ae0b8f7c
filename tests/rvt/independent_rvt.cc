/*
 * Tabulates the closed-form source spectrum once, in the constructor, as frequencies and squared
 * amplitudes. Each public method then hands Estimate a squared transfer function and an rms
 * duration. Estimate integrates three spectral moments and turns them into rms, crossing and
 * extrema rates, and peak. Nothing is changed after construction, so the methods can be called in
 * any order.
 */
#include "rvt/independent_rvt.h"

#include <cmath>

#include "common/mathfns.h"

namespace rvtmatch::rvt_test {

namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;
constexpr long double kBandStart = 0.0001L;    // Hz, first point of the stage's grid
constexpr long double kBandEnd = 149.9951L;    // Hz, last point of the stage's grid
// 149.995 Hz over 149995 intervals gives exactly that step.
constexpr int64_t kFineIntervals = 5 * 29999;  // step 0.001 Hz

// f must be above zero because of FC / f; the band starts at 0.0001 Hz for that.
long double ModelAmplitude(const FADATA& fa, long double f) {
  const long double q = fa.Q * std::pow(f / fa.FQ, static_cast<long double>(fa.ETA));
  const long double shape = 1.0L / (1.0L + std::pow(fa.FC / f, 2.0L));
  const long double path = std::exp(-static_cast<long double>(fa.PIRB) * f / q);
  const long double fmax = 1.0L / std::sqrt(1.0L + std::pow(f / fa.FMAX, 1.0L * fa.NFMAX2));
  const long double kappa = std::exp(-kPiL * fa.KAPPA * f);
  return fa.SLEVEL * shape * path * fmax * kappa;
}

// Expected largest of n extrema with bandwidth ξ (Cartwright and
// Longuet-Higgins), n < 20, as the finite alternating series.
long double SeriesPeakFactor(int32_t n, long double xi) {
  long double sum = 0.0L, binom = 1.0L;
  for (int32_t k = 1; k <= n; ++k) {
    // C(n, k) from C(n, k − 1): for n = 4 the values run 4, 6, 4, 1. Multiplying before dividing
    // keeps every step a whole number.
    binom = binom * (n - k + 1) / k;
    const long double sign = (k % 2 == 1) ? 1.0L : -1.0L;
    sum += sign * binom * std::pow(xi, 1.0L * k) / std::sqrt(1.0L * k);
  }
  return std::sqrt(kPiL / 2.0L) * sum;
}

}  // namespace

IndependentRvt::IndependentRvt(const FADATA& fa) {
  const long double step = (kBandEnd - kBandStart) / kFineIntervals;
  f_.resize(kFineIntervals + 1);
  fas2_.resize(kFineIntervals + 1);
  for (int64_t k = 0; k <= kFineIntervals; ++k) {
    f_[k] = kBandStart + step * k;
    const long double a = ModelAmplitude(fa, f_[k]);
    fas2_[k] = a * a;
  }
}

template <typename Transfer>
IndependentPeak IndependentRvt::Estimate(Transfer h, long double drms, long double drvt) const {
  long double m[3] = {0.0L, 0.0L, 0.0L};
  for (size_t k = 0; k < f_.size(); ++k) {
    const long double w = 2.0L * kPiL * f_[k];
    const long double w2 = w * w;
    // h is already a squared transfer function, so it multiplies the squared amplitude directly.
    // The two end points get half weight.
    const long double y = h(f_[k]) * fas2_[k] * ((k == 0 || k + 1 == f_.size()) ? 0.5L : 1.0L);
    m[0] += y;
    m[1] += y * w2;
    m[2] += y * w2 * w2;
  }
  const long double step = f_[1] - f_[0];
  for (long double& moment : m) moment *= 2.0L * step;  // one-sided to two-sided
  IndependentPeak p{};
  // Only the rms is averaged over drms; the counts below use drvt.
  p.rms = std::sqrt(m[0] / drms);
  p.pfz = std::sqrt(m[1] / m[0]) / (2.0L * kPiL);
  p.pfe = std::sqrt(m[2] / m[1]) / (2.0L * kPiL);
  // The floor of 2 also keeps the logarithm below positive.
  const long double nz = std::fmax(2.0L, 2.0L * p.pfz * drvt);
  const long double ne = std::fmax(2.0L, 2.0L * p.pfe * drvt);
  long double pf = 0.0L;
  if (ne < 20.0L) {
    // The cast truncates: 19.99 extrema sum 19 terms. The second argument equals pfz / pfe.
    pf = SeriesPeakFactor(static_cast<int32_t>(ne), m[1] / std::sqrt(m[0] * m[2]));
  } else {
    const long double z = std::sqrt(2.0L * std::log(nz));
    pf = z + 0.57721566490153286L / z;
  }
  p.peak = pf * p.rms;
  return p;
}

IndependentPeak IndependentRvt::GroundAcceleration(long double drvt) const {
  return Estimate([](long double) { return 1.0L; }, drvt, drvt);
}

IndependentPeak IndependentRvt::GroundVelocity(long double drvt) const {
  auto h = [](long double f) {
    const long double w = 2.0L * kPiL * f;
    return 1.0L / (w * w);
  };
  // The peak comes out in g·s; 981 turns it into cm/s. The rates are ratios of moments and need no
  // scaling.
  IndependentPeak p = Estimate(h, drvt, drvt);
  p.rms *= 981.0L;
  p.peak *= 981.0L;
  return p;
}

IndependentPeak IndependentRvt::Oscillator(long double f, long double damp,
                                           long double drvt) const {
  auto h = [f, damp](long double g) {
    const long double d = f * f - g * g;
    const long double c = 2.0L * damp * f * g;
    // Equals 1 far below resonance and 1/(4·damp²) at g = f, which is 100 for 5 % damping.
    return f * f * f * f / (d * d + c * c);
  };
  // Boore and Joyner's duration: the oscillator's own 1/(ζω) weighted by
  // γ³/(γ³ + 1/3), γ = DRVT · f.
  const long double gamma = drvt * f;
  const long double gamma3 = gamma * gamma * gamma;
  // With drvt = 10 s, f = 0.1 Hz and damp = 0.05, γ is 1, the weight 0.75 and drms 10 + 0.75 ·
  // 31.83 = 33.87 s.
  const long double drms = drvt + gamma3 / (gamma3 + 1.0L / 3.0L) / (damp * 2.0L * kPiL * f);
  return Estimate(h, drms, drvt);
}

}  // namespace rvtmatch::rvt_test
