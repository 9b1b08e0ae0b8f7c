#include "target/design_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error.h"

namespace rvtmatch {
namespace {

// The codes' formulas written here from the clauses, in long double, as a
// reviewer would tabulate them.
long double AsceByHand(long double SDS, long double SD1, long double TL, long double T) {
  const long double T0 = 0.2L * SD1 / SDS, TS = SD1 / SDS;
  if (T < T0) return SDS * (0.4L + 0.6L * T / T0);
  if (T <= TS) return SDS;
  if (T <= TL) return SD1 / T;
  return SD1 * TL / (T * T);
}

// EN 1998-1 tables 3.2 (type 1) and 3.3 (type 2), ground C: S, TB, TC, TD.
long double Ec8GroundCByHand(long double ag, int type, long double damping, long double T) {
  const long double S = type == 1 ? 1.15L : 1.5L, TB = type == 1 ? 0.2L : 0.1L,
                    TC = type == 1 ? 0.6L : 0.25L, TD = type == 1 ? 2.0L : 1.2L;
  long double eta = std::sqrt(10.0L / (5.0L + damping));
  if (eta < 0.55L) eta = 0.55L;
  if (T <= TB) return ag * S * (1.0L + T / TB * (2.5L * eta - 1.0L));
  if (T <= TC) return ag * S * eta * 2.5L;
  if (T <= TD) return ag * S * eta * 2.5L * TC / T;
  return ag * S * eta * 2.5L * TC * TD / (T * T);
}

// Double against long double of the same formula: a few units of the last
// place of a double.
constexpr double kFormulaRel = 1e-14;

const double kPeriods[] = {0.0,  0.01, 0.05, 0.12, 0.2, 0.35, 0.6,
                           0.61, 1.0,  2.0,  3.5,  8.0, 8.5,  12.0};

TEST(Asce722Target, EqualsTheTwoPeriodSpectrumOfTheClauseAtEveryBranch) {
  const DesignTarget t =
      DesignTarget::OfCode(ParseTargetChoice("asce7-22:SDS=1.0,SD1=0.6,TL=8"), 5.0);
  for (const double T : kPeriods) {
    const long double want = AsceByHand(1.0L, 0.6L, 8.0L, T);
    EXPECT_NEAR(t.At(T), static_cast<double>(want), kFormulaRel * static_cast<double>(want))
        << "T = " << T;
  }
  EXPECT_DOUBLE_EQ(t.At(0.0), 0.4);  // 0.4 SDS at zero period
}

TEST(Ec8Target, EqualsTheElasticSpectrumWithTheRecommendedShapeAndEta) {
  const struct {
    const char* choice;
    int type;
    double damping;
  } cases[] = {{"ec8:ag=0.25,ground=C,type=1", 1, 5.0},
               {"ec8:ag=0.25,ground=c", 1, 5.0},
               {"ec8:ag=0.3,ground=C,type=2", 2, 2.0},
               {"ec8:ag=0.3,ground=C,type=2", 2, 40.0}};  // eta held at 0.55
  for (const auto& c : cases) {
    const TargetChoice choice = ParseTargetChoice(c.choice);
    const DesignTarget t = DesignTarget::OfCode(choice, c.damping);
    for (const double T : kPeriods) {
      const long double want = Ec8GroundCByHand(choice.ec8.ag, c.type, c.damping, T);
      EXPECT_NEAR(t.At(T), static_cast<double>(want), kFormulaRel * static_cast<double>(want))
          << c.choice << " damping " << c.damping << " T = " << T;
    }
  }
}

TEST(Ec8Target, GivesEveryGroundTypeItsTabulatedSoilFactorAtZeroPeriod) {
  const double S1[] = {1.0, 1.2, 1.15, 1.35, 1.4}, S2[] = {1.0, 1.35, 1.5, 1.8, 1.6};
  for (int g = 0; g < 5; ++g) {
    const std::string ground(1, static_cast<char>('A' + g));
    for (const int type : {1, 2}) {
      const DesignTarget t = DesignTarget::OfCode(
          ParseTargetChoice("ec8:ag=0.2,ground=" + ground + ",type=" + std::to_string(type)), 5.0);
      EXPECT_NEAR(t.At(0.0), 0.2 * (type == 1 ? S1[g] : S2[g]), 1e-15) << ground << type;
    }
  }
}

TEST(ParseTargetChoice, RefusesWhatTheCodesDoNotDefineNamingIt) {
  const struct {
    const char* choice;
    const char* named;
  } cases[] = {{"asce7-22:SDS=1.0,SD1=0.6", "TL"},
               {"asce7-22:SDS=1.0,SD1=-0.6,TL=8", "SD1"},
               {"asce7-22:SDS=1.0,SD1=0.6,TL=8,X=1", "X"},
               {"asce7-22:SDS=1.0,SDS=2,SD1=0.6,TL=8", "SDS"},
               {"ec8:ag=0.25,ground=F", "ground"},
               {"ec8:ag=0.25,ground=C,type=3", "type"},
               {"ec8:ag=x,ground=C", "ag"},
               {"ec8:ground=C", "ag"},
               {"", "--target"}};
  for (const auto& c : cases) {
    try {
      ParseTargetChoice(c.choice);
      ADD_FAILURE() << c.choice << " was taken";
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ParseTargetChoice("my:target.txt").kind, TargetKind::kTable);
}

// Linear interpolation in frequency between the design points, as the
// run's INTERP does.
double Interpolated(const std::vector<DesignPoint>& p, double f) {
  for (size_t i = 1; i < p.size(); ++i) {
    if (f <= p[i].freq_hz) {
      const double w = (f - p[i - 1].freq_hz) / (p[i].freq_hz - p[i - 1].freq_hz);
      return p[i - 1].sa_g + w * (p[i].sa_g - p[i - 1].sa_g);
    }
  }
  return p.back().sa_g;
}

TEST(DesignPointsOf, FollowTheCodeAtTheOscillatorsAndCloselyBetweenWithinTheDeckLimit) {
  std::vector<double> list;  // 100 oscillators from 0.1 to 100 Hz, as the standard list
  for (int i = 0; i < 100; ++i) list.push_back(0.1 * std::pow(1000.0, i / 99.0));
  for (const char* choice : {"ec8:ag=0.25,ground=C,type=1", "asce7-22:SDS=1.0,SD1=0.6,TL=8"}) {
    const DesignTarget t = DesignTarget::OfCode(ParseTargetChoice(choice), 5.0);
    const std::vector<DesignPoint> p = DesignPointsOf(t, list, 303);
    ASSERT_LE(p.size(), 303u) << choice;
    for (size_t i = 1; i < p.size(); ++i) ASSERT_GT(p[i].freq_hz, p[i - 1].freq_hz) << choice;
    for (const double f : list) {
      EXPECT_NEAR(Interpolated(p, f), t.At(1.0 / f), 1e-12 * t.At(1.0 / f)) << choice << " " << f;
    }
    // Between them, at 1000 points per decade: within the refinement's
    // bound (kDesignPointRelError at mid-interval; a parabola's largest
    // error is there).
    for (int k = 0; k <= 3000; ++k) {
      const double f = 0.1 * std::pow(10.0, k / 1000.0);
      EXPECT_NEAR(Interpolated(p, f), t.At(1.0 / f), 1.01 * kDesignPointRelError * t.At(1.0 / f))
          << choice << " " << f;
    }
  }
}

}  // namespace
}  // namespace rvtmatch
