#include "model/brune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/limits.h"

namespace rvtmatch {
namespace {

using LD = long double;

// BRUNE rounds the spectrum to float after each of up to three steps and
// takes the table factor as a float: four roundings of 6e-8 at most (measured
// 1.1e-7 over the 30000-point fine grid).
constexpr double kBruneRel = 3.0e-7;
// The soil layer adds one more rounding and SAMP's float complex arithmetic
// (3.7e-7 at most on its own); measured 4.1e-7 over the fine grid.
constexpr double kBruneRelSoil = 8.0e-7;
// The accuracy the spectrum must reach in a realistic scenario.
constexpr double kRealisticRel = 1.0e-6;

struct Scenario {
  FADATA fa;
  SMDATA sm;
  AMDATA am;
  PIDATA pi;
};

LD TableFactor(const AMDATA& am, LD f) {
  const float* X = am.AMPF.data();
  const float* Y = am.AMPA.data();
  const int32_t n = am.NAMP;
  if (f <= X[0]) return Y[0];
  if (f >= X[n - 1]) return Y[n - 1];
  const int32_t i = static_cast<int32_t>(std::upper_bound(X, X + n, static_cast<float>(f)) - X);
  const LD t =
      (f - static_cast<LD>(X[i - 1])) / (static_cast<LD>(X[i]) - static_cast<LD>(X[i - 1]));
  return static_cast<LD>(Y[i - 1]) + t * (static_cast<LD>(Y[i]) - static_cast<LD>(Y[i - 1]));
}

// The layer term in long double. The wave number is rounded to float where it
// is stored in the site block and the layer's arguments are formed in float,
// as both are defined; everything else is carried in long double.
LD LayerFactor(const SMDATA& sm, const PIDATA& pi, LD f) {
  using C = std::complex<LD>;
  const float WNR = static_cast<float>(static_cast<LD>(pi.TWOPI) * f / static_cast<LD>(sm.SOILSV));
  const float WNI = WNR * sm.SOILDAMP;
  const C kH(static_cast<LD>(WNR * sm.SOILTHICK), static_cast<LD>(WNI * sm.SOILTHICK));
  const C kz(static_cast<LD>(WNR * sm.SOILDEPTH), static_cast<LD>(WNI * sm.SOILDEPTH));
  const C i(0.0L, 1.0L);
  return std::abs(std::cos(kz)) /
         std::abs(std::cos(kH) - i * static_cast<LD>(sm.IMPRATIO) * std::sin(kH));
}

// The model spectrum in closed form, in long double, from the block values.
LD ReferenceFas(const Scenario& s, float f_single) {
  const FADATA& fa = s.fa;
  const LD f = f_single;
  LD q = fa.Q;
  if (fa.FQ != 0.0f && fa.ETA != 0.0f)
    q *= std::pow(f / static_cast<LD>(fa.FQ), static_cast<LD>(fa.ETA));
  const LD x = f / static_cast<LD>(fa.FC);
  LD fas = static_cast<LD>(fa.SLEVEL) * x * x / (1.0L + x * x) *
           std::exp(-static_cast<LD>(fa.PIRB) * f / q);
  if (fa.KEY2 == 1 && s.am.NAMP > 0) fas *= TableFactor(s.am, f);
  if (fa.FMAX != 0.0f && fa.NFMAX2 != 0) {
    fas /= std::sqrt(1.0L + std::pow(f / static_cast<LD>(fa.FMAX), static_cast<LD>(fa.NFMAX2)));
  }
  if (fa.KAPPA != 0.0f) fas *= std::exp(-static_cast<LD>(fa.PIKAPPA) * f);
  if (fa.KEY1 != 0) fas *= LayerFactor(s.sm, s.pi, f);
  return fas;
}

// A crustal source with every option off; cases switch them on.
Scenario BaseScenario() {
  Scenario s;
  s.fa.SLEVEL = 0.0173f;
  s.fa.FC = 0.52f;
  s.fa.PIRB = 17.95f;
  s.fa.Q = 200.0f;
  s.fa.FQ = 0.0f;
  s.fa.ETA = 0.0f;
  s.fa.KAPPA = 0.0f;
  s.sm.SOILSV = 300.0f;
  s.sm.SOILDAMP = 0.04f;
  s.sm.SOILTHICK = 25.0f;
  s.sm.IMPRATIO = 0.35f;
  s.sm.SOILDEPTH = 0.0f;
  return s;
}

void SetTable(AMDATA& am, std::vector<std::pair<float, float>> pairs) {
  am.NAMP = static_cast<int32_t>(pairs.size());
  for (int32_t i = 0; i < am.NAMP; ++i) {
    am.AMPF[i] = pairs[i].first;
    am.AMPA[i] = pairs[i].second;
  }
}

// From the fine grid's first point to high frequency, through the table ends.
const std::vector<float> kFrequencies = {0.0001f, 0.02f, 0.3f,  0.75f, 1.0f,  2.5f,  3.0f,
                                         7.3f,    15.0f, 31.0f, 60.0f, 99.0f, 140.0f};

struct Case {
  std::string name;
  std::function<void(Scenario&)> set;
  double tolerance;
  bool neutral;  // the setting must leave the plain spectrum unchanged
};

constexpr bool kNeutral = true;
constexpr bool kActive = false;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"every option off", [](Scenario&) {}, kBruneRel, kNeutral},
      {"Q(f) with FQ and ETA",
       [](Scenario& s) {
         s.fa.FQ = 1.0f;
         s.fa.ETA = 0.7f;
       },
       kBruneRel, kActive},
      {"FQ zero keeps Q constant", [](Scenario& s) { s.fa.ETA = 0.7f; }, kBruneRel, kNeutral},
      {"ETA zero keeps Q constant", [](Scenario& s) { s.fa.FQ = 2.0f; }, kBruneRel, kNeutral},
      {"fmax order 4",
       [](Scenario& s) {
         s.fa.FMAX = 15.0f;
         s.fa.NFMAX2 = 8;
       },
       kBruneRel, kActive},
      {"fmax order 1",
       [](Scenario& s) {
         s.fa.FMAX = 5.0f;
         s.fa.NFMAX2 = 2;
       },
       kBruneRel, kActive},
      {"FMAX zero disables fmax", [](Scenario& s) { s.fa.NFMAX2 = 8; }, kBruneRel, kNeutral},
      {"NFMAX zero disables fmax", [](Scenario& s) { s.fa.FMAX = 15.0f; }, kBruneRel, kNeutral},
      {"kappa",
       [](Scenario& s) {
         s.fa.KAPPA = 0.04f;
         s.fa.PIKAPPA = s.fa.KAPPA * kPi;
       },
       kBruneRel, kActive},
      {"one-point table",
       [](Scenario& s) {
         s.fa.KEY2 = 1;
         SetTable(s.am, {{2.0f, 2.5f}});
       },
       kBruneRel, kActive},
      {"table with ends held",
       [](Scenario& s) {
         s.fa.KEY2 = 1;
         SetTable(s.am, {{0.75f, 1.2f}, {3.0f, 2.6f}, {10.0f, 1.7f}, {60.0f, 0.9f}});
       },
       kBruneRel, kActive},
      {"empty table is neutral", [](Scenario& s) { s.fa.KEY2 = 1; }, kBruneRel, kNeutral},
      {"KEY2 other than 1 leaves the table unused",
       [](Scenario& s) {
         s.fa.KEY2 = 2;
         SetTable(s.am, {{1.0f, 3.0f}, {9.0f, 5.0f}});
       },
       kBruneRel, kNeutral},
      {"soil layer at the surface", [](Scenario& s) { s.fa.KEY1 = 1; }, kBruneRelSoil, kActive},
      {"soil layer at depth",
       [](Scenario& s) {
         s.fa.KEY1 = 1;
         s.sm.SOILDEPTH = 10.0f;
       },
       kBruneRelSoil, kActive},
      {"every option on",
       [](Scenario& s) {
         s.fa.FQ = 1.0f;
         s.fa.ETA = 0.7f;
         s.fa.FMAX = 15.0f;
         s.fa.NFMAX2 = 8;
         s.fa.KAPPA = 0.04f;
         s.fa.PIKAPPA = s.fa.KAPPA * kPi;
         s.fa.KEY2 = 1;
         SetTable(s.am, {{0.75f, 1.2f}, {3.0f, 2.6f}, {10.0f, 1.7f}, {60.0f, 0.9f}});
         s.fa.KEY1 = 1;
         s.sm.SOILDEPTH = 4.0f;
       },
       kBruneRelSoil, kActive},
  };
  return cases;
}

std::vector<float> Evaluate(Scenario& s, const std::vector<float>& F) {
  std::vector<float> FAS(F.size(), -1.0f);
  BRUNE(s.fa, s.sm, s.am, s.pi, 1, static_cast<int32_t>(F.size()), F.data(), FAS.data());
  return FAS;
}

TEST(BRUNE, MatchesTheClosedFormWithEachOptionOnAndOff) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Scenario s = BaseScenario();
    c.set(s);
    const std::vector<float> FAS = Evaluate(s, kFrequencies);
    for (size_t i = 0; i < kFrequencies.size(); ++i) {
      const double reference = static_cast<double>(ReferenceFas(s, kFrequencies[i]));
      EXPECT_NEAR(static_cast<double>(FAS[i]), reference, c.tolerance * reference)
          << "f = " << kFrequencies[i];
    }
  }
}

TEST(BRUNE, OptionsChangeTheSpectrumOnlyWhereTheyShould) {
  // Guards the reference itself: each switched-on option must move the
  // spectrum well beyond the tolerance somewhere, or the case above proves
  // nothing about it.
  Scenario base = BaseScenario();
  const std::vector<float> plain = Evaluate(base, kFrequencies);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Scenario s = BaseScenario();
    c.set(s);
    const std::vector<float> FAS = Evaluate(s, kFrequencies);
    double largest_change = 0.0;
    for (size_t i = 0; i < FAS.size(); ++i) {
      largest_change =
          std::max(largest_change, std::fabs(static_cast<double>(FAS[i] / plain[i]) - 1.0));
    }
    if (c.neutral) {
      EXPECT_EQ(largest_change, 0.0);
    } else {
      EXPECT_GT(largest_change, 1.0e-2);
    }
  }
}

TEST(BRUNE, FmaxFactorIsExactlyOneFarBelowFmax) {
  // NFMAX2 log10(f / FMAX) = 8 log10(1e-5) = -40 < -36.
  Scenario filtered = BaseScenario();
  filtered.fa.FMAX = 15.0f;
  filtered.fa.NFMAX2 = 8;
  Scenario unfiltered = BaseScenario();
  const std::vector<float> F = {1.5e-4f, 1.6e-4f, 2.0e-4f};
  EXPECT_EQ(Evaluate(filtered, F), Evaluate(unfiltered, F));
}

TEST(BRUNE, TouchesOnlyTheRequestedRangeAndNothingWhenI1ExceedsI2) {
  Scenario s = BaseScenario();
  Cases().back().set(s);
  const std::vector<float> F = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
  constexpr float kUntouched = -7.0f;
  constexpr float kWnrSentinel = 123.0f, kWniSentinel = 456.0f;
  s.sm.WNR = kWnrSentinel;
  s.sm.WNI = kWniSentinel;

  std::vector<float> FAS(F.size(), kUntouched);
  BRUNE(s.fa, s.sm, s.am, s.pi, 4, 3, F.data(), FAS.data());
  EXPECT_EQ(FAS, std::vector<float>(F.size(), kUntouched));
  EXPECT_EQ(s.sm.WNR, kWnrSentinel);
  EXPECT_EQ(s.sm.WNI, kWniSentinel);

  BRUNE(s.fa, s.sm, s.am, s.pi, 2, 4, F.data(), FAS.data());
  EXPECT_EQ(FAS[0], kUntouched);
  EXPECT_EQ(FAS[4], kUntouched);
  EXPECT_EQ(FAS[5], kUntouched);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(static_cast<double>(FAS[i]), static_cast<double>(ReferenceFas(s, F[i])),
                kBruneRelSoil * static_cast<double>(ReferenceFas(s, F[i])));
  }
}

TEST(BRUNE, LeavesTheSiteBlockAloneWithoutTheSoilLayer) {
  Scenario s = BaseScenario();
  s.sm.WNR = 123.0f;
  s.sm.WNI = 456.0f;
  Evaluate(s, kFrequencies);
  EXPECT_EQ(s.sm.WNR, 123.0f);
  EXPECT_EQ(s.sm.WNI, 456.0f);
}

// The fine grid's frequencies, as the random-vibration stage forms them.
std::vector<float> FineGrid() {
  std::vector<float> F(NGRID);
  for (int32_t k = 0; k < NGRID; ++k) F[k] = static_cast<float>(0.005 * k + 0.0001);
  return F;
}

// Two halves on two cores give BRUNE's values bit for bit with every option,
// and with the fmax filter engaging at the first point, only in the second
// half, or (a negative order with a tiny FMAX) engaged from the first point
// although the second half's own first point is negligibly far from FMAX,
// where the second half starts unengaged.
TEST(BRUNEInTwoParts, GivesTheValuesOfBRUNEBitForBit) {
  std::vector<std::function<void(Scenario&)>> settings;
  for (const Case& c : Cases()) settings.push_back(c.set);
  const std::pair<float, int32_t> fmax_cases[] = {{15.0f, 8}, {8e19f, 2}, {1e-8f, -4}, {15.0f, -4}};
  for (const auto& fmax_case : fmax_cases) {
    const float FMAX = fmax_case.first;
    const int32_t N = fmax_case.second;
    settings.push_back([FMAX, N](Scenario& s) {
      s.fa.FMAX = FMAX;
      s.fa.NFMAX2 = N;
      s.fa.KAPPA = 0.04f;
    });
  }
  const std::vector<float> F = FineGrid();
  for (size_t n = 0; n < settings.size(); ++n) {
    SCOPED_TRACE(n);
    Scenario plain = BaseScenario();
    settings[n](plain);
    Scenario split = plain;
    std::vector<float> expected(F.size(), -1.0f), got(F.size(), -2.0f);
    BRUNE(plain.fa, plain.sm, plain.am, plain.pi, 1, NGRID, F.data(), expected.data());
    BRUNEInTwoParts(split.fa, split.sm, split.am, split.pi, 1, NGRID, F.data(), got.data());
    ASSERT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
    EXPECT_EQ(split.sm.WNR, plain.sm.WNR);
    EXPECT_EQ(split.sm.WNI, plain.sm.WNI);
  }
}

TEST(BRUNE, RealisticScenarioMatchesALongDoubleClosedFormToOnePartPerMillion) {
  // MW 6.5, 100 bar at about 20 km; the block is filled as the run derives it.
  const float MW = 6.5f, DSIGMA = 100.0f, BETA = 3.5f, RHO = 2.7f;
  const float DEPTH = 10.0f, REPI = 17.32f;
  Scenario s;
  s.fa.FC = 21.07f * BETA * std::pow(DSIGMA, 0.33333334f) * std::exp(-1.15f * MW);
  const float RADIUS = 2.34f * BETA / (6.2831855f * s.fa.FC);
  const float R = std::sqrt(DEPTH * DEPTH + REPI * REPI);
  const float ATTEN = 1.0f / R;
  s.fa.SLEVEL = DSIGMA * 7.8f * RADIUS * ATTEN / (RHO * BETA);
  s.fa.SLEVEL = s.fa.SLEVEL / 981.0f;
  s.fa.PIRB = s.pi.PI * R / BETA;
  s.fa.Q = 200.0f;
  s.fa.FQ = 1.0f;
  s.fa.ETA = 0.7f;
  s.fa.FMAX = 15.0f;
  s.fa.NFMAX2 = 2 * 4;
  s.fa.KAPPA = 0.04f;
  s.fa.PIKAPPA = s.fa.KAPPA * 3.1415927f;
  // 0.345 Hz at MW 6.0 scaled by exp(-1.15 * 0.5).
  ASSERT_NEAR(static_cast<double>(s.fa.FC), 0.1941, 5.0e-4);
  ASSERT_NEAR(static_cast<double>(R), 20.0, 1.0e-2);

  const std::vector<float> F = {0.05f, 0.2f, 1.0f, 5.0f, 15.0f, 40.0f};
  const std::vector<float> FAS = Evaluate(s, F);
  for (size_t i = 0; i < F.size(); ++i) {
    const LD reference = ReferenceFas(s, F[i]);
    EXPECT_LT(std::fabs(static_cast<LD>(FAS[i]) / reference - 1.0L), kRealisticRel)
        << "f = " << F[i];
  }
}

}  // namespace
}  // namespace rvtmatch
