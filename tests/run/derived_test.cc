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
  // Worked by hand: the medium damping 1/2Q in percent for Q = 150, the
  // kappa filter's exponent per hertz for kappa = 0.03 s, and the source
  // duration without the Herrmann term, the corner period 1/0.34496 Hz.
  EXPECT_NEAR(mv.HALFQ, 0.33333f, 0.33333f * kWorkedRel);
  EXPECT_NEAR(fa.PIKAPPA, 0.094248f, 0.094248f * kWorkedRel);
  EXPECT_NEAR(mv.DRVT, 2.8989f, 2.8989f * kWorkedRel);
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
  s.REPI = 20.0f;
  s.DEPTH = 0.0f;
  s.KEY4 = 1;
  Derive(s, mv, fa, sp, pi);
  EXPECT_FLOAT_EQ(mv.HERR, 1.0f);
  // The corner period 2.8989 s (as above) and 5 % of 20 km.
  EXPECT_NEAR(mv.DRVT, 3.8989f, 3.8989f * kWorkedRel);
}

TEST(FinishSourceAndPath, ConvertsTheSpectralLevelToGSecondsAndSetsPirb) {
  MAINVARS mv;
  FADATA fa;
  SPDATA sp;
  PIDATA pi;
  Derive(Scenario{}, mv, fa, sp, pi);
  // Worked by hand for 100 bar, a radius of 3.7787 km, R = 22.361 km,
  // 2.7 g/cm³ and 3.5 km/s: 13.948 cm/s, then 0.014218 g·s; π·R/β = 20.071 s.
  EXPECT_NEAR(fa.SLEVEL, 13.948f, 13.948f * kWorkedRel);
  FinishSourceAndPath(mv, fa, pi);
  EXPECT_NEAR(fa.SLEVEL, 0.014218f, 0.014218f * kWorkedRel);
  EXPECT_NEAR(fa.PIRB, 20.071f, 20.071f * kWorkedRel);
}

}  // namespace
}  // namespace rvtmatch
