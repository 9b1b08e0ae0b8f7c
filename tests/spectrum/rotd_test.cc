// RotD50 and RotD100 of a pair: against every angle evaluated at every step,
// closed forms of degenerate pairs, and invariance under rotating the pair.
#include "spectrum/rotd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/kernel_path.h"
#include "oscillator/setup.h"
#include "spectrum/response_spectrum.h"
#include "support/noise.h"

namespace rvtmatch {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// x(t) after every step and sub-step, by the rule of the kernel's header.
std::vector<double> History(const std::vector<double>& acc, double dt,
                            const SpectrumOscillator& o) {
  const auto [NSUB, k] = SetUpTransition(dt, o.freq, o.damping);
  std::vector<double> x;
  double xs = 0.0, vs = 0.0;
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    const double da = (acc[i + 1] - acc[i]) / NSUB;
    double a0 = acc[i];
    for (int32_t j = 0; j < NSUB; ++j) {
      AdvanceTransition(k, a0, da, xs, vs);
      x.push_back(xs);
      a0 = a0 + da;
    }
  }
  return x;
}

// Every angle at every step, then the median and the largest.
RotD EveryAngleEveryStep(const std::vector<double>& x1, const std::vector<double>& x2) {
  const RotationTable rot = MakeRotationTable();
  std::vector<double> peak(kRotDAngles, 0.0);
  for (int32_t k = 0; k < kRotDAngles; ++k) {
    for (size_t t = 0; t < x1.size(); ++t) {
      peak[k] = std::max(peak[k], std::fabs(rot.c[k] * x1[t] + rot.s[k] * x2[t]));
    }
  }
  std::sort(peak.begin(), peak.end());
  return {(peak[89] + peak[90]) / 2.0, peak[179]};
}

TEST(RotD, SkippingStepsGivesThePeaksOfEveryAngleAtEveryStepBitForBit) {
  // Sub-stepped (up to 10 sub-steps), at the boundary T = 10·dt, long
  // periods, three dampings; one pair with a tiny component, where the skip
  // bound of the squares does not hold and nothing may be skipped.
  const double dt = 0.01;
  const std::vector<double> h1 = GaussianNoise(3u, 900, 0.1), h2 = GaussianNoise(4u, 900, 0.07);
  const std::vector<double> tiny = GaussianNoise(5u, 900, 1e-120);
  for (const std::vector<double>* second : {&h2, &tiny}) {
    const GroundMotion m{h1, *second, dt};
    std::vector<SpectrumOscillator> osc;
    for (const double d : {0.0, 0.05, 0.3}) {
      for (const double f : {0.1, 0.7, 9.99, 10.0, 31.0, 99.0}) osc.push_back({f, d});
    }
    const ScopedKernelPath plain(KernelPath::kStraightforward);
    const std::vector<ResponsePeaks> peaks = ResponsePeaksOf(m, osc);
    for (size_t i = 0; i < osc.size(); ++i) {
      const std::vector<double> x1 = History(h1, dt, osc[i]), x2 = History(*second, dt, osc[i]);
      const RotD expected = EveryAngleEveryStep(x1, x2);
      EXPECT_EQ(peaks[i].rotd50, expected.rotd50) << osc[i].freq << " Hz, " << osc[i].damping;
      EXPECT_EQ(peaks[i].rotd100, expected.rotd100) << osc[i].freq << " Hz, " << osc[i].damping;
      const ResponsePeaks alone1 = ResponsePeaksOf({h1, {}, dt}, {&osc[i], 1}).front();
      const ResponsePeaks alone2 = ResponsePeaksOf({*second, {}, dt}, {&osc[i], 1}).front();
      EXPECT_EQ(peaks[i].x1, alone1.x1) << "each component as alone";
      EXPECT_EQ(peaks[i].x2, alone2.x1) << "each component as alone";
      EXPECT_TRUE(peaks[i].finite);
    }
  }
}

TEST(RotD, DegeneratePairsGiveTheirClosedForms) {
  // H2 = 0: x_θ = cos θ·x1, so RotD100 = peak x1 (θ = 0) and RotD50 =
  // cos 45°·peak x1 (the 90th and 91st of the sorted |cos θ| are those of
  // 45° and 135°). H2 = H1: x_θ = (cos θ + sin θ)·x1 = √2·sin(θ + 45°)·x1,
  // so RotD100 = √2·peak x1 and RotD50 = peak x1. Only the rounding of cos,
  // sin and one product is left.
  constexpr double kTableRounding = 1e-15;
  const double dt = 0.01;
  const std::vector<double> h1 = GaussianNoise(6u, 700, 0.2), zero(700, 0.0);
  const std::vector<SpectrumOscillator> osc = {{0.3, 0.05}, {4.0, 0.05}, {40.0, 0.02}};
  for (const SpectrumOscillator& o : osc) {
    const double x1 = ResponsePeaksOf({h1, {}, dt}, {&o, 1}).front().x1;
    const ResponsePeaks alone = ResponsePeaksOf({h1, zero, dt}, {&o, 1}).front();
    EXPECT_EQ(alone.rotd100, x1) << o.freq;
    EXPECT_NEAR(alone.rotd50 / (x1 * std::sqrt(0.5)), 1.0, kTableRounding) << o.freq;
    const ResponsePeaks twin = ResponsePeaksOf({h1, h1, dt}, {&o, 1}).front();
    EXPECT_NEAR(twin.rotd100 / (x1 * std::sqrt(2.0)), 1.0, kTableRounding) << o.freq;
    EXPECT_NEAR(twin.rotd50 / x1, 1.0, kTableRounding) << o.freq;
  }
}

TEST(RotD, RotatingThePairByWholeDegreesLeavesRotDUnchanged) {
  // The oscillator is linear, so turning both components by α turns the
  // responses by α and maps the 180 angles onto themselves (α a whole
  // number of degrees): the peaks only change order. What differs is the
  // rounding of the rotated inputs carried through the recurrence, measured
  // at 1.7e-13 here; a wrong angle or a wrong median misses by percents.
  constexpr double kRecurrenceRounding = 1e-11;
  const double dt = 0.01;
  const std::vector<double> h1 = GaussianNoise(7u, 1200, 0.1), h2 = GaussianNoise(8u, 1200, 0.05);
  for (const double alpha_degrees : {30.0, 90.0, 137.0}) {
    const double alpha = alpha_degrees * kTwoPi / 360.0;
    std::vector<double> r1(h1.size()), r2(h1.size());
    for (size_t i = 0; i < h1.size(); ++i) {
      r1[i] = std::cos(alpha) * h1[i] + std::sin(alpha) * h2[i];
      r2[i] = -std::sin(alpha) * h1[i] + std::cos(alpha) * h2[i];
    }
    for (const SpectrumOscillator o : {SpectrumOscillator{0.5, 0.05}, {3.0, 0.05}, {25.0, 0.1}}) {
      const ResponsePeaks a = ResponsePeaksOf({h1, h2, dt}, {&o, 1}).front();
      const ResponsePeaks b = ResponsePeaksOf({r1, r2, dt}, {&o, 1}).front();
      EXPECT_NEAR(b.rotd50 / a.rotd50, 1.0, kRecurrenceRounding) << alpha_degrees << "°";
      EXPECT_NEAR(b.rotd100 / a.rotd100, 1.0, kRecurrenceRounding) << alpha_degrees << "°";
    }
  }
}

}  // namespace
}  // namespace rvtmatch
