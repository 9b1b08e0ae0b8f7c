#include "suite/suite_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rvtmatch {
namespace {

// A flat target of 1 g over a decade, members shaped by hand.
struct Synthetic {
  JudgePeriodGrid grid = JudgePeriods(0.1, 1.0, 0.05, 2.0);
  std::vector<double> target = std::vector<double>(grid.periods.size(), 1.0);

  SuiteMember Member(double level, double dip = 1.0, double dip_period = 0.0) const {
    SuiteMember m{"m", {}, level};
    for (const double T : grid.periods) {
      m.sa.push_back(std::fabs(T - dip_period) < 1e-9 ? level * dip : level);
    }
    return m;
  }
};

TEST(JudgePeriods, SpansTheRangeAtAHundredPointsPerDecadeEndsIncluded) {
  const JudgePeriodGrid g = JudgePeriods(0.1, 1.0, 0.05, 2.0);
  EXPECT_EQ(g.last - g.first, 100u);
  EXPECT_EQ(g.periods[g.first], 0.1);
  EXPECT_EQ(g.periods[g.last], 1.0);
  EXPECT_LE(g.periods.front(), 0.05 * 1.024);
  EXPECT_GE(g.periods.back(), 2.0 / 1.024);
  const JudgePeriodGrid odd = JudgePeriods(0.2, 2.5, 0.2, 2.5);
  EXPECT_EQ(odd.last - odd.first, 110u);  // 1.097 decades: 110 steps, not fewer than 100 a decade
}

TEST(Ec8Rule, PassesASuiteThatMeetsEveryCriterionAndFailsEachOneAlone) {
  const Synthetic s;
  const SuiteRule rule = RuleOf(SuiteCode::kEc8, false);
  const auto judge = [&](std::vector<SuiteMember> members, double target_pga) {
    return JudgeSuite(rule, s.grid, s.target, target_pga, members);
  };
  const struct {
    const char* name;
    std::vector<SuiteMember> members;
    double target_pga;
    std::vector<bool> criteria;  // count, spectrum, PGA
  } cases[] = {
      {"meets all", {s.Member(0.95), s.Member(0.92), s.Member(0.97)}, 0.9, {true, true, true}},
      {"two records", {s.Member(1.0), s.Member(1.0)}, 0.9, {false, true, true}},
      // One point of the mean at 0.8993 inside the range.
      {"a dip below 0.90",
       {s.Member(0.9, 0.997, s.grid.periods[s.grid.first + 40]), s.Member(0.9), s.Member(0.9)},
       0.5,
       {true, false, true}},
      {"the PGA below", {s.Member(1.0), s.Member(1.0), s.Member(1.0)}, 1.001, {true, true, false}},
  };
  for (const auto& c : cases) {
    const SuiteJudgement j = judge(c.members, c.target_pga);
    ASSERT_EQ(j.criteria.size(), 3u);
    bool all = true;
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(j.criteria[k].pass, c.criteria[k]) << c.name << ": " << j.criteria[k].what;
      all = all && c.criteria[k];
    }
    EXPECT_EQ(j.pass, all) << c.name;
  }
}

TEST(Ec8Rule, IgnoresADipOutsideTheRange) {
  const Synthetic s;
  const double outside = s.grid.periods[s.grid.first - 3];
  const std::vector<SuiteMember> members{s.Member(1.0, 0.1, outside), s.Member(1.0), s.Member(1.0)};
  const SuiteJudgement j =
      JudgeSuite(RuleOf(SuiteCode::kEc8, false), s.grid, s.target, 1.0, members);
  EXPECT_TRUE(j.pass);
  EXPECT_DOUBLE_EQ(j.mean_ratio.lowest, 1.0);
}

TEST(Asce722Rule, AsksElevenPairsAt110PercentMatchedAnd90PercentScaled) {
  const Synthetic s;
  const std::vector<SuiteMember> eleven(11, s.Member(1.105));
  const std::vector<SuiteMember> ten(10, s.Member(1.2));
  const SuiteRule matched = RuleOf(SuiteCode::kAsce722, false);
  const SuiteRule scaled = RuleOf(SuiteCode::kAsce722, true);
  EXPECT_TRUE(matched.pairs);
  EXPECT_GT(matched.aim, matched.level);  // the runs aim above the target
  EXPECT_TRUE(JudgeSuite(matched, s.grid, s.target, 0.0, eleven).pass);
  EXPECT_FALSE(JudgeSuite(matched, s.grid, s.target, 0.0, ten).pass);
  const std::vector<SuiteMember> low(11, s.Member(1.09));
  EXPECT_FALSE(JudgeSuite(matched, s.grid, s.target, 0.0, low).pass);
  EXPECT_TRUE(JudgeSuite(scaled, s.grid, s.target, 0.0, low).pass);
  EXPECT_EQ(JudgeSuite(matched, s.grid, s.target, 0.0, eleven).criteria.size(), 2u);  // no PGA
}

TEST(ScaleFactors, FitEachMemberInLogThenLiftTheSuiteJustEnoughToMeetTheRule) {
  const Synthetic s;
  // Members of constant ratio to the target: each fit is its reciprocal;
  // one with a trough at one period needs the lift.
  std::vector<SuiteMember> members{s.Member(2.0), s.Member(0.5),
                                   s.Member(4.0, 0.5, s.grid.periods[s.grid.first + 10])};
  for (SuiteMember& m : members) m.pga = 0.0;
  double lift = 0.0;
  const SuiteRule none = RuleOf(SuiteCode::kNone, false);
  const std::vector<double> fit = ScaleFactors(none, s.grid, s.target, 0.0, members, lift);
  EXPECT_NEAR(fit[0], 0.5, 1e-14);
  EXPECT_NEAR(fit[1], 2.0, 1e-14);
  EXPECT_EQ(lift, 1.0);

  const SuiteRule ec8 = RuleOf(SuiteCode::kEc8, true);
  members[2].sa[s.grid.first + 10] = 4.0 * 0.2;  // a deep trough: the mean falls below 0.90
  const std::vector<double> f = ScaleFactors(ec8, s.grid, s.target, 0.0, members, lift);
  EXPECT_GT(lift, 1.0);
  std::vector<SuiteMember> scaled = members;
  for (size_t i = 0; i < scaled.size(); ++i) {
    for (double& v : scaled[i].sa) v *= f[i];
  }
  const SuiteJudgement j = JudgeSuite(ec8, s.grid, s.target, 0.0, scaled);
  EXPECT_TRUE(j.pass);
  // The smallest lift: the lowest mean ratio is the rule's level, within
  // the margin kept for records written in single precision.
  EXPECT_NEAR(j.mean_ratio.lowest, 0.90, 0.90 * 2e-5);
}

TEST(ScaleFactors, LiftForTheMeanPgaWhenThatIsWhatTheRuleLacks) {
  const Synthetic s;
  std::vector<SuiteMember> members(3, s.Member(1.0));
  for (SuiteMember& m : members) m.pga = 0.8;
  double lift = 0.0;
  const std::vector<double> f =
      ScaleFactors(RuleOf(SuiteCode::kEc8, true), s.grid, s.target, 1.0, members, lift);
  EXPECT_NEAR(lift, 1.25, 1.25 * 2e-5);
  EXPECT_NEAR(f[0] * 0.8, 1.0, 2e-5);
}

}  // namespace
}  // namespace rvtmatch
