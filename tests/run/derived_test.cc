/*
 * Checks the source and path values computed from the deck's numbers against worked results,
 * without reading a deck. Derive copies a Scenario into fresh structures and calls
 * DeriveSourceAndPath. FinishSourceAndPath has to come after it, since it rescales the spectral
 * level left there.
 */
#include "run/derived.h"

#include <gtest/gtest.h>

namespace rvtmatch {
namespace {

// Worked values are quoted to four or five significant digits.
constexpr float kWorkedRel = 2e-4f;

struct Scenario {
  float DSIGMA = 100.0f, RHO = 2.7f, REPI = 20.0f, DEPTH = 10.0f, BETA = 3.5f, MW = 6.0f;
  int32_t KEY3 = 0, KEY4 = 0;
};

// The values set here are the same for every test: 5 % gives DAMP = 0.05, NFMAX = 4 gives NFMAX2 =
// 8, and Q = 150 gives HALFQ = 100 / 300.
void Derive(const Scenario& s, MAINVARS& mv, FADATA& fa, SPDATA& sp, PIDATA& pi) {
  mv.DSIGMA = s.DSIGMA;
  mv.RHO = s.RHO;
  mv.REPI = s.REPI;
  mv.DEPTH = s.DEPTH;
  mv.BETA = s.BETA;
  mv.MW = s.MW;
  mv.KEY3 = s.KEY3;
  mv.KEY4 = s.KEY4;
  mv.DAMPPCT = 5.0f;
  mv.NFMAX = 4;
  fa.Q = 150.0f;
  fa.KAPPA = 0.03f;
  DeriveSourceAndPath(mv, fa, sp, pi);
}

TEST(DeriveSourceAndPath, CornerFrequencyAndRadiusOfAMagnitudeSixEvent) {
  MAINVARS mv;
  FADATA fa;
  SPDATA sp;
  PIDATA pi;
  Derive(Scenario{}, mv, fa, sp, pi);
  EXPECT_NEAR(fa.FC, 0.345f, 0.0005f);
  EXPECT_NEAR(mv.RADIUS, 3.78f, 0.005f);
  EXPECT_FLOAT_EQ(sp.DAMP, 0.05f);
  EXPECT_EQ(fa.NFMAX2, 8);
  EXPECT_FLOAT_EQ(mv.HALFQ, 100.0f / 300.0f);
  EXPECT_FLOAT_EQ(fa.PIKAPPA, 0.03f * 3.1415927f);
  EXPECT_FLOAT_EQ(mv.DRVT, 1.0f / fa.FC);
}

TEST(DeriveSourceAndPath, AttenuationTakesTheSquareRootFormOnlyBeyondOneHundredKilometres) {
  struct Case {
    float REPI, DEPTH;
    int32_t KEY3;
    float R, ATTEN;
    bool sqrt_form;
  };
  // At R = sqrt(150² + 10²) = 150.333 the plain form is 1 / R = 0.006652 and the other is 1 /
  // sqrt(100 * R) = 0.008156.
  const Case cases[] = {
      {150.0f, 10.0f, 1, 150.333f, 0.008156f, true},
      {150.0f, 10.0f, 0, 150.333f, 0.006652f, false},
      {150.0f, 10.0f, 2, 150.333f, 0.006652f, false},  // any value but 1 keeps 1 / R
      {100.0f, 0.0f, 1, 100.0f, 0.01f, false},         // exactly 100 km keeps 1 / R
  };
  for (const Case& c : cases) {
    MAINVARS mv;
    FADATA fa;
    SPDATA sp;
    PIDATA pi;
    Scenario s;
    s.REPI = c.REPI;
    s.DEPTH = c.DEPTH;
    s.KEY3 = c.KEY3;
    Derive(s, mv, fa, sp, pi);
    EXPECT_NEAR(mv.R, c.R, c.R * kWorkedRel) << c.REPI << " " << c.KEY3;
    EXPECT_NEAR(mv.ATTEN, c.ATTEN, c.ATTEN * kWorkedRel) << c.REPI << " " << c.KEY3;
    EXPECT_EQ(UsesSqrtAttenuation(mv), c.sqrt_form);
  }
}

TEST(DeriveSourceAndPath, HerrmannTermAddsFivePercentOfTheDistanceToTheDuration) {
  MAINVARS mv;
  FADATA fa;
  SPDATA sp;
  PIDATA pi;
  Scenario s;
  // Zero depth makes R exactly 20, so the term is 0.05 * 20 = 1.
  s.REPI = 20.0f;
  s.DEPTH = 0.0f;
  s.KEY4 = 1;
  Derive(s, mv, fa, sp, pi);
  EXPECT_FLOAT_EQ(mv.HERR, 1.0f);
  EXPECT_FLOAT_EQ(mv.DRVT, 1.0f / fa.FC + 1.0f);
}

TEST(FinishSourceAndPath, ConvertsTheSpectralLevelToGSecondsAndSetsPirb) {
  MAINVARS mv;
  FADATA fa;
  SPDATA sp;
  PIDATA pi;
  Derive(Scenario{}, mv, fa, sp, pi);
  // Saved first because FinishSourceAndPath overwrites SLEVEL in place.
  const float level_cm = fa.SLEVEL;
  // The factor 1 / R applies as R is about 22.4 km, well under 100.
  EXPECT_FLOAT_EQ(level_cm, 100.0f * 7.8f * mv.RADIUS * (1.0f / mv.R) / (2.7f * 3.5f));
  FinishSourceAndPath(mv, fa, pi);
  EXPECT_FLOAT_EQ(fa.SLEVEL, level_cm / 981.0f);
  EXPECT_FLOAT_EQ(fa.PIRB, 3.1415927f * mv.R / 3.5f);
}

}  // namespace
}  // namespace rvtmatch
