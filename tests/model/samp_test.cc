#include "model/samp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "common/limits.h"

namespace rvtmatch {
namespace {

// A few single-precision roundings in the complex cosine and sine, the two
// moduli and the quotient: about four units in the last place.
constexpr float kSampRel = 5.0e-7f;
// Against a long-double evaluation from the same float arguments: measured
// 3.7e-7 at most over 0.01..200 Hz for the layers below (the float complex
// functions are good to a couple of units in the last place and the damped
// denominator has no cancellation); a wrong sign of the impedance term is a
// percent-level change.
constexpr double kSampRelDamped = 6.0e-7;

struct Layer {
  float SOILSV;     // m/s
  float SOILDAMP;   // fraction
  float SOILTHICK;  // m
  float IMPRATIO;
  float SOILDEPTH;  // m
};

// The site block as BRUNE fills it for frequency f (Hz).
SMDATA SiteAt(const Layer& layer, float f) {
  SMDATA sm;
  sm.SOILSV = layer.SOILSV;
  sm.SOILDAMP = layer.SOILDAMP;
  sm.SOILTHICK = layer.SOILTHICK;
  sm.IMPRATIO = layer.IMPRATIO;
  sm.SOILDEPTH = layer.SOILDEPTH;
  sm.WNR = kTwoPi * f / layer.SOILSV;
  sm.WNI = sm.WNR * layer.SOILDAMP;
  return sm;
}

float Amp(const SMDATA& sm) {
  float AMP = -1.0f;
  SAMP(sm, AMP);
  return AMP;
}

// Independent evaluation in complex long double. The arguments kH and kz are
// formed in single precision, as the layer's arguments are defined, so that
// the comparison measures the transfer function and not the argument rounding
// (which the layer's slope can amplify to several units at high frequency).
long double ReferenceAmp(const SMDATA& sm) {
  using C = std::complex<long double>;
  const C kH(sm.WNR * sm.SOILTHICK, sm.WNI * sm.SOILTHICK);
  const C kz(sm.WNR * sm.SOILDEPTH, sm.WNI * sm.SOILDEPTH);
  const C i(0.0L, 1.0L);
  const long double alpha = sm.IMPRATIO;
  return std::abs(std::cos(kz)) / std::abs(std::cos(kH) - i * alpha * std::sin(kH));
}

const Layer kLayers[] = {
    {200.0f, 0.05f, 20.0f, 0.25f, 0.0f},
    {350.0f, 0.02f, 45.0f, 0.6f, 12.5f},
    {150.0f, 0.10f, 8.0f, 0.1f, 3.0f},
    {600.0f, 0.0f, 100.0f, 1.0f, 40.0f},
};

TEST(SAMP, IsOneAtZeroFrequency) {
  for (const Layer& layer : kLayers) {
    EXPECT_EQ(Amp(SiteAt(layer, 0.0f)), 1.0f);
  }
}

TEST(SAMP, UndampedLayerAtItsFundamentalResonanceGivesTheInverseImpedanceRatio) {
  // f = SOILSV / (4 H) puts kH at pi/2: cos(kH) vanishes and |D| = alpha.
  for (float alpha : {0.1f, 0.25f, 0.5f, 0.8f}) {
    SCOPED_TRACE(alpha);
    const Layer layer = {200.0f, 0.0f, 20.0f, alpha, 0.0f};
    const float f = layer.SOILSV / (4.0f * layer.SOILTHICK);
    EXPECT_NEAR(Amp(SiteAt(layer, f)), 1.0f / alpha, kSampRel / alpha);
  }
}

TEST(SAMP, MatchedUndampedLayerGivesTheCosineOfTheDepthTerm) {
  // alpha = 1 without damping: |D| = |cos^2 + sin^2| = 1, only the depth
  // term |cos(kz)| remains (1 at the surface).
  const Layer layer = {250.0f, 0.0f, 30.0f, 1.0f, 17.0f};
  for (float f : {0.3f, 1.0f, 2.7f, 3.6764705f, 6.0f, 11.0f}) {
    SCOPED_TRACE(f);
    const SMDATA sm = SiteAt(layer, f);
    const double kz = static_cast<double>(sm.WNR * sm.SOILDEPTH);
    // Absolute: |cos| runs through zero near 3.68 Hz.
    EXPECT_NEAR(static_cast<double>(Amp(sm)), std::fabs(std::cos(kz)),
                static_cast<double>(kSampRel));
  }
}

TEST(SAMP, SurfaceMotionHasUnitNumerator) {
  // At z = 0 the result is exactly the reciprocal of the denominator, so
  // moving the evaluation point to the surface can only change the numerator.
  const Layer surface = {200.0f, 0.05f, 20.0f, 0.25f, 0.0f};
  for (float f : {0.5f, 2.5f, 4.0f, 9.0f}) {
    SCOPED_TRACE(f);
    SMDATA sm = SiteAt(surface, f);
    const float at_surface = Amp(sm);
    sm.SOILDEPTH = 7.0f;
    const float at_depth = Amp(sm);
    const std::complex<double> kz(static_cast<double>(sm.WNR) * 7.0,
                                  static_cast<double>(sm.WNI) * 7.0);
    EXPECT_NEAR(static_cast<double>(at_depth / at_surface), std::abs(std::cos(kz)),
                2.0 * kSampRelDamped);
  }
}

TEST(SAMP, DampedLayerMatchesALongDoubleEvaluation) {
  for (const Layer& layer : kLayers) {
    for (float f : {0.2f, 1.1f, 2.5f, 3.3f, 7.9f, 14.0f, 25.0f}) {
      SCOPED_TRACE(::testing::Message() << "SOILSV " << layer.SOILSV << " f " << f);
      const SMDATA sm = SiteAt(layer, f);
      const long double reference = ReferenceAmp(sm);
      EXPECT_NEAR(static_cast<double>(Amp(sm)), static_cast<double>(reference),
                  kSampRelDamped * static_cast<double>(reference));
    }
  }
}

}  // namespace
}  // namespace rvtmatch
