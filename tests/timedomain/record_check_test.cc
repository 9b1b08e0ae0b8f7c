#include "timedomain/record_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/interp.h"
#include "timedomain/husid.h"

namespace rvtmatch {
namespace {

// The dense grid of srp371 (0.1 to 50 Hz, 100 points per decade).
std::vector<double> SrpGrid() {
  const CheckRule rule = CheckRuleOf(CheckName::kSrp371, 0.9, 1.3);
  return DenseFrequencies(CheckRangeOf(rule, {0.1, 50.0, 0.1, 50.0, 0.005}));
}

// A synthetic judgement: ratios over the srp371 grid, a record's step and
// length, and the ratio of the strong-motion PSD to a table (1 everywhere
// when no PSD is judged).
struct Synthetic {
  std::string name;
  CheckName rule;
  std::vector<std::pair<double, double>> ratio_from;  // (from Hz, ratio) steps
  double dt = 0.005;
  int64_t npt = 8192;
  double psd_below_from_hz = 0.0;  // the PSD is half the table from here up; 0: never
  double psd_below_to_hz = 0.0;
  bool passes;
  std::string failing;  // which part fails: band, target, dt, length, psd
};

CheckVerdict Judge(const Synthetic& c) {
  const CheckRule rule = CheckRuleOf(c.rule, 0.9, 1.3);
  const std::vector<double> f = SrpGrid();
  std::vector<double> q(f.size(), 1.05);
  for (size_t k = 0; k < f.size(); ++k) {
    for (const auto& [from, ratio] : c.ratio_from) {
      if (f[k] >= from * (1.0 - 1e-9)) q[k] = ratio;
    }
  }
  CheckVerdict v;
  JudgeSpectrum(rule, f, q, v);
  JudgeRecordLength(rule, c.npt, c.dt, v);
  if (c.psd_below_to_hz > 0.0) {
    const PsdTable table{{0.1, 100.0}, {1e-3, 1e-3}};
    std::vector<double> psd(f.size(), 2e-3);
    for (size_t k = 0; k < f.size(); ++k) {
      if (f[k] >= c.psd_below_from_hz && f[k] <= c.psd_below_to_hz) psd[k] = 0.5e-3;
    }
    JudgePsd(rule, f, psd, table, v);
  }
  ConcludeVerdict(v);
  return v;
}

// Adjacent grid points k .. k+n-1 at ratio q, the rest at 1.05.
std::vector<std::pair<double, double>> Stretch(int k, int n, double q) {
  const double from = 0.1 * std::pow(10.0, k / 100.0);
  const double after = 0.1 * std::pow(10.0, (k + n) / 100.0);
  return {{from, q}, {after, 1.05}};
}

TEST(RecordCheck, RulesPassAndFailSyntheticSpectraAndRecordsAsTheirCriteriaSay) {
  const Synthetic cases[] = {
      {"a spectrum inside the band", CheckName::kSrp371, {}, 0.005, 8192, 0, 0, true, ""},
      {"one point below 0.90", CheckName::kBand, Stretch(150, 1, 0.89), 0.005, 8192, 0, 0, false,
       "band"},
      {"one point above 1.30", CheckName::kBand, Stretch(30, 1, 1.31), 0.005, 8192, 0, 0, false,
       "band"},
      {"edges of the band pass",
       CheckName::kBand,
       {{0.1, 0.9}, {1.0, 1.3}},
       0.005,
       8192,
       0,
       0,
       true,
       ""},
      {"10 adjacent points below the target", CheckName::kSrp371, Stretch(100, 10, 0.99), 0.005,
       8192, 0, 0, false, "target"},
      {"9 adjacent points below the target", CheckName::kSrp371, Stretch(100, 9, 0.99), 0.005, 8192,
       0, 0, true, ""},
      {"band allows any stretch below the target", CheckName::kBand, Stretch(100, 60, 0.95), 0.005,
       8192, 0, 0, true, ""},
      {"a time step of 0.02 s", CheckName::kSrp371, {}, 0.02, 2048, 0, 0, false, "dt"},
      {"a time step of 0.01 s", CheckName::kSrp371, {}, 0.01f, 4096, 0, 0, true, ""},
      {"band takes any time step", CheckName::kBand, {}, 0.02, 2048, 0, 0, true, ""},
      {"a record of 19.995 s", CheckName::kSrp371, {}, 0.005, 4000, 0, 0, false, "length"},
      {"a PSD below the table from 2 to 3 Hz",
       CheckName::kSrp371,
       {},
       0.005,
       8192,
       2.0,
       3.0,
       false,
       "psd"},
      {"a PSD below the table only below 0.3 Hz",
       CheckName::kSrp371,
       {},
       0.005,
       8192,
       0.1,
       0.29,
       true,
       ""},
  };
  for (const Synthetic& c : cases) {
    const CheckVerdict v = Judge(c);
    EXPECT_EQ(v.passed, c.passes) << c.name;
    EXPECT_EQ(!v.below_band.empty() || !v.above_band.empty(), c.failing == "band") << c.name;
    EXPECT_EQ(!v.long_below_target.empty(), c.failing == "target") << c.name;
    EXPECT_EQ(!v.dt_passed, c.failing == "dt") << c.name;
    EXPECT_EQ(!v.length_passed, c.failing == "length") << c.name;
    EXPECT_EQ(!v.psd_passed, c.failing == "psd") << c.name;
  }
}

TEST(RecordCheck, APsdTableThatJudgesNoFrequencyFromItsLowerLimitUpFails) {
  const std::vector<double> f = SrpGrid();
  const std::vector<double> psd(f.size(), 1.0);
  CheckVerdict v;
  JudgePsd(CheckRuleOf(CheckName::kSrp371, 0.9, 1.3), f, psd, {{0.1, 0.25}, {1e-6, 1e-6}}, v);
  EXPECT_TRUE(v.psd_checked);
  EXPECT_EQ(v.psd_points, 0);
  EXPECT_FALSE(v.psd_passed);
}

TEST(RecordCheck, StretchesNameTheirEndsCountAndWorstPoint) {
  const std::vector<double> f = SrpGrid();
  std::vector<double> q(f.size(), 1.0);
  for (int k = 120; k < 130; ++k) q[static_cast<size_t>(k)] = 0.95;
  q[125] = 0.85;
  q[200] = 1.4;
  CheckVerdict v;
  JudgeSpectrum(CheckRuleOf(CheckName::kSrp371, 0.9, 1.3), f, q, v);
  ASSERT_EQ(v.below_band.size(), 1u);
  EXPECT_EQ(v.below_band[0].points, 1);
  EXPECT_DOUBLE_EQ(v.below_band[0].worst_hz, f[125]);
  ASSERT_EQ(v.above_band.size(), 1u);
  EXPECT_DOUBLE_EQ(v.above_band[0].worst, 1.4);
  ASSERT_EQ(v.long_below_target.size(), 1u);
  EXPECT_EQ(v.longest_below_target.points, 10);
  EXPECT_DOUBLE_EQ(v.longest_below_target.from_hz, f[120]);
  EXPECT_DOUBLE_EQ(v.longest_below_target.to_hz, f[129]);
  EXPECT_DOUBLE_EQ(v.min_ratio, 0.85);
  EXPECT_DOUBLE_EQ(v.max_hz, f[200]);
}

TEST(RecordCheck, DenseGridHasAHundredPointsADecadeAndBothEnds) {
  const std::vector<double> f = SrpGrid();
  ASSERT_EQ(f.size(), 271u);  // 0.1 · 10^(k/100), k = 0..269, then 50 Hz
  EXPECT_DOUBLE_EQ(f.front(), 0.1);
  EXPECT_DOUBLE_EQ(f.back(), 50.0);
  for (size_t k = 1; k + 1 < f.size(); ++k) {
    EXPECT_NEAR(f[k] / f[k - 1], std::pow(10.0, 0.01), 1e-12) << k;
  }
  EXPECT_EQ(DenseFrequencies({2.0, 2.0}).size(), 1u);
  EXPECT_TRUE(DenseFrequencies({3.0, 2.0}).empty());
}

TEST(RecordCheck, RangeIsTheRulesOwnOrTheCoveredListNarrowedByPeriods) {
  const CheckRule srp = CheckRuleOf(CheckName::kSrp371, 0.9, 1.3);
  const CheckRule band = CheckRuleOf(CheckName::kBand, 0.9, 1.3);
  struct Case {
    const CheckRule* rule;
    CheckRangeInputs in;
    double lo, hi;
  } cases[] = {
      {&srp, {0.2, 30.0, 0.3, 20.0, 0.005}, 0.1, 50.0},
      {&srp, {0.2, 30.0, 0.3, 20.0, 0.02}, 0.1, 25.0},  // Nyquist
      {&band, {0.2, 30.0, 0.3, 20.0, 0.005}, 0.3, 20.0},
      {&band, {0.2, 30.0, 0.1, 50.0, 0.005}, 0.2, 30.0},
      {&band, {0.2, 30.0, 0.1, 50.0, 0.005, 0.2, 3.0}, 1.0 / 3.0, 5.0},
  };
  for (const Case& c : cases) {
    const CheckRange r = CheckRangeOf(*c.rule, c.in);
    EXPECT_DOUBLE_EQ(r.lo_hz, c.lo);
    EXPECT_DOUBLE_EQ(r.hi_hz, c.hi);
  }
}

TEST(RecordCheck, TargetsAreTheRunsLinearInterpolationOfTheDesignTable) {
  const float TFREQ[] = {0.1f, 1.0f, 10.0f};
  const float TVAL[] = {0.1f, 1.0f, 0.5f};
  const std::vector<double> f = {0.05, 0.55, 1.0, 5.5, 20.0};
  const std::vector<double> t = DenseTargets({TFREQ, TVAL, 3, false}, f);
  const double expected[] = {0.1, 0.55, 1.0, 0.75, 0.5};
  for (size_t k = 0; k < f.size(); ++k) EXPECT_NEAR(t[k], expected[k], 1e-6) << f[k];
}

TEST(RecordCheck, AimIsInsideTheBandAndRaisedForTheRuleOfShortStretches) {
  const MatchAim srp = MatchAimOf(CheckRuleOf(CheckName::kSrp371, 0.9, 1.3));
  EXPECT_FLOAT_EQ(srp.level, 1.015f);
  EXPECT_FLOAT_EQ(srp.lo, 0.9f);
  EXPECT_FLOAT_EQ(srp.hi, 1.3f);
  EXPECT_FLOAT_EQ(MatchAimOf(CheckRuleOf(CheckName::kBand, 0.9, 1.3)).level, 1.0f);
  EXPECT_FLOAT_EQ(MatchAimOf(CheckRuleOf(CheckName::kBand, 1.0, 1.3)).level, 1.015f);
  const MatchAim narrow = MatchAimOf(CheckRuleOf(CheckName::kBand, 1.1, 1.2));
  EXPECT_GT(narrow.level, 1.1f);
  EXPECT_LT(narrow.level, 1.2f);
}

TEST(RecordCheck, PsdTableIsInterpolatedLogLog) {
  const PsdTable table{{0.1, 10.0}, {1e-2, 1e-6}};
  EXPECT_NEAR(PsdTableAt(table, 1.0), 1e-4, 1e-16);
  EXPECT_DOUBLE_EQ(PsdTableAt(table, 0.01), 1e-2);
  EXPECT_DOUBLE_EQ(PsdTableAt(table, 100.0), 1e-6);
}

// A sinusoid of amplitude A at f0 throughout the record: its mean square
// A²/2 lies in the bins about f0, so the PSD averaged over ±20 % of f0 is
// A²/2 over the window's width 0.4·f0; a window that leaves f0 out holds
// only the leakage of the cut segment.
TEST(RecordCheck, StrongMotionPsdOfASinusoidHoldsItsMeanSquareAboutItsFrequency) {
  constexpr double kWindowWidthRounding = 0.03;  // bins at the window's edges; measured 0.8 %
  const float DT = 0.01f;
  const double A = 0.2, f0 = 2.0;
  std::vector<float> a(4096);
  for (size_t j = 0; j < a.size(); ++j) {
    a[j] = static_cast<float>(A * std::sin(2.0 * std::numbers::pi * f0 * static_cast<double>(j) *
                                           static_cast<double>(DT)));
  }
  const CheckRule rule = CheckRuleOf(CheckName::kSrp371, 0.9, 1.3);
  const std::vector<double> f = {f0, 1.0, 4.0};
  const StrongMotionPsd g = StrongMotionPsdOf(rule, a, DT, f);
  const double expected = A * A / 2.0 / (0.4 * f0);
  EXPECT_NEAR(g.psd[0] / expected, 1.0, kWindowWidthRounding);
  // The leakage of a segment of T_D ≈ 28 s cut square falls as
  // 1/(π·|f − f0|·T_D)²: about 2e-4 of the peak a window away; measured 2e-3
  // of the window's average.
  constexpr double kLeakage = 1e-2;
  EXPECT_LT(g.psd[1], kLeakage * expected);
  EXPECT_LT(g.psd[2], kLeakage * expected);
  // The strong motion of a steady record: 5 % to 75 % of its length, to a
  // quarter period of the sinusoid's square.
  const double length = static_cast<double>(a.size() - 1) * static_cast<double>(DT);
  const double quarter_period = 0.25 / f0;
  EXPECT_NEAR(g.from_s, 0.05 * length, quarter_period);
  EXPECT_NEAR(g.to_s, 0.75 * length, quarter_period);
}

TEST(RecordCheck, RecordJudgedAgainstItsOwnSpectrumAtTheDensePointsPassesAtRatioOne) {
  // The design table holds the record's own dense spectrum at the dense
  // points of the range (as floats): every target is a table point, so each
  // ratio is 1 to the rounding of the table to single precision: values
  // within 6e-8, frequencies within 6e-8 that the slope of the spectrum
  // turns into a few 1e-7 (measured 2.5e-7).
  constexpr double kTableRounding = 1e-6;
  const float DT = 0.005f;
  std::vector<double> a(4096);
  unsigned state = 12345u;
  for (double& x : a) {
    state = state * 1103515245u + 12345u;
    x = 0.1 * (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
  }
  const CheckRule rule = CheckRuleOf(CheckName::kBand, 0.9, 1.3);
  const CheckRangeInputs range{0.5, 50.0, 0.5, 50.0, 0.005};
  const std::vector<double> f = DenseFrequencies(CheckRangeOf(rule, range));
  std::vector<float> TFREQ(f.begin(), f.end());
  const std::vector<double> sa =
      DenseRecordSpectrum(a, DT, 0.05, false, std::vector<double>(TFREQ.begin(), TFREQ.end()));
  std::vector<float> TVAL(sa.begin(), sa.end());
  const auto n = static_cast<int32_t>(f.size());
  const RecordUnderCheck record{a, DT, 0.05, {TFREQ.data(), TVAL.data(), n, false}, range};
  const CheckVerdict v = CheckRecord(rule, record, nullptr);
  EXPECT_EQ(v.points, 201);
  EXPECT_NEAR(v.min_ratio, 1.0, kTableRounding);
  EXPECT_NEAR(v.max_ratio, 1.0, kTableRounding);
  EXPECT_TRUE(v.passed);
  EXPECT_EQ(v.quantity, "SA");
}

}  // namespace
}  // namespace rvtmatch
