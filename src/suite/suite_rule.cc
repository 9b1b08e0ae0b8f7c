#include "suite/suite_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/mathfns.h"

namespace rvtmatch {
namespace {

// A needed lift is raised by this fraction so that the records as written
// (single precision, seven or more significant digits) still meet the rule
// that the lift meets exactly.
constexpr double kLiftMargin = 1e-5;

// The aim of pairs matched for ASCE 7-22's 110 %: a matched pair's RotD100
// scatters about its aim by a few per cent between the oscillators, and the
// mean of eleven recorded pairs dipped to 0.980 of the aim at 100 periods a
// decade (0.2-2 s, both component pairs of eleven recordings), so an aim of
// 1.12 fell short of 1.10; 1.14 keeps the mean above 1.10 with about 1.5 % to
// spare.
constexpr double kAsce722Aim = 1.14;

std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

RatioFigures RatiosOf(const JudgePeriodGrid& grid, std::span<const double> values,
                      std::span<const double> target) {
  RatioFigures r;
  double sum = 0.0;
  for (size_t k = grid.first; k <= grid.last; ++k) {
    const double ratio = values[k] / target[k];
    if (k == grid.first || ratio < r.lowest) r.lowest = ratio, r.lowest_period = grid.periods[k];
    if (k == grid.first || ratio > r.highest) {
      r.highest = ratio, r.highest_period = grid.periods[k];
    }
    sum += ratio;
  }
  r.mean = sum / static_cast<double>(grid.last - grid.first + 1);
  return r;
}

std::vector<double> MeanOf(std::span<const SuiteMember> members, size_t points) {
  std::vector<double> mean(points, 0.0);
  for (const SuiteMember& m : members) {
    for (size_t k = 0; k < points; ++k) mean[k] += m.sa[k];
  }
  for (double& v : mean) v /= members.empty() ? 1.0 : static_cast<double>(members.size());
  return mean;
}

}  // namespace

SuiteRule RuleOf(SuiteCode code, bool scale_only) {
  switch (code) {
    case SuiteCode::kEc8:
      return {code,
              "ec8",
              scale_only ? "EN 1998-1 3.2.3.1.3 with 3.2.3.1.2 (4)" : "EN 1998-1 3.2.3.1.2 (4)",
              3,
              false,
              0.90,
              true,
              1.0};
    case SuiteCode::kAsce722:
      return {code,
              "asce7-22",
              scale_only ? "ASCE 7-22 16.2.3.2" : "ASCE 7-22 16.2.3.3",
              11,
              true,
              scale_only ? 0.90 : 1.10,
              false,
              scale_only ? 1.0 : kAsce722Aim};
    case SuiteCode::kNone:
      break;
  }
  return {};
}

JudgePeriodGrid JudgePeriods(double tlo, double thi, double span_lo, double span_hi) {
  const int n = std::max(1, static_cast<int>(std::ceil(100.0 * std::log10(thi / tlo) - 1e-9)));
  const double step = std::pow(thi / tlo, 1.0 / n);
  JudgePeriodGrid g;
  int below = 0;
  while (tlo / std::pow(step, below + 1) >= span_lo * (1.0 - 1e-9)) ++below;
  int above = 0;
  while (thi * std::pow(step, above + 1) <= span_hi * (1.0 + 1e-9)) ++above;
  for (int k = -below; k <= n + above; ++k) {
    g.periods.push_back(k == 0 ? tlo : k == n ? thi : tlo * std::pow(thi / tlo, double(k) / n));
  }
  g.first = static_cast<size_t>(below);
  g.last = static_cast<size_t>(below + n);
  return g;
}

SuiteJudgement JudgeSuite(const SuiteRule& rule, const JudgePeriodGrid& grid,
                          std::span<const double> target, double target_pga,
                          std::span<const SuiteMember> members) {
  SuiteJudgement j;
  j.mean = MeanOf(members, grid.periods.size());
  for (const SuiteMember& m : members) j.mean_pga += m.pga;
  if (!members.empty()) j.mean_pga /= static_cast<double>(members.size());
  if (!members.empty()) j.mean_ratio = RatiosOf(grid, j.mean, target);
  for (const SuiteMember& m : members) j.member_ratio.push_back(RatiosOf(grid, m.sa, target));
  if (rule.code == SuiteCode::kNone) return j;
  const int n = static_cast<int>(members.size());
  j.criteria.push_back(
      {"at least " + std::to_string(rule.min_members) + (rule.pairs ? " pairs" : " records"),
       std::to_string(n), n >= rule.min_members});
  const bool spectrum_ok = n > 0 && j.mean_ratio.lowest >= rule.level;
  j.criteria.push_back(
      {"mean spectrum at least " + Fixed(rule.level, 2) + " x target at every period of the range",
       n == 0 ? "no member"
              : "lowest mean / target " + Fixed(j.mean_ratio.lowest, 4) + " at " +
                    Fixed(j.mean_ratio.lowest_period, 4) + " s",
       spectrum_ok});
  if (rule.mean_pga) {
    j.criteria.push_back(
        {"mean PGA at least the target's zero-period value " + Fixed(target_pga, 4) + " g",
         "mean PGA " + Fixed(j.mean_pga, 4) + " g, ratio " + Fixed(j.mean_pga / target_pga, 4),
         n > 0 && j.mean_pga >= target_pga});
  }
  for (const Criterion& c : j.criteria) j.pass = j.pass && c.pass;
  return j;
}

std::vector<double> ScaleFactors(const SuiteRule& rule, const JudgePeriodGrid& grid,
                                 std::span<const double> target, double target_pga,
                                 std::span<const SuiteMember> members, double& lift) {
  std::vector<double> factors;
  for (const SuiteMember& m : members) {
    double sum = 0.0;
    for (size_t k = grid.first; k <= grid.last; ++k) sum += std::log(target[k] / m.sa[k]);
    factors.push_back(std::exp(sum / static_cast<double>(grid.last - grid.first + 1)));
  }
  lift = 1.0;
  if (rule.code == SuiteCode::kNone || members.empty()) return factors;
  std::vector<SuiteMember> scaled(members.begin(), members.end());
  for (size_t i = 0; i < scaled.size(); ++i) {
    for (double& v : scaled[i].sa) v *= factors[i];
    scaled[i].pga *= factors[i];
  }
  const SuiteJudgement j = JudgeSuite({}, grid, target, target_pga, scaled);
  for (size_t k = grid.first; k <= grid.last; ++k) {
    lift = std::max(lift, rule.level * target[k] / j.mean[k]);
  }
  if (rule.mean_pga) lift = std::max(lift, target_pga / j.mean_pga);
  if (lift > 1.0) lift *= 1.0 + kLiftMargin;
  for (double& f : factors) f *= lift;
  return factors;
}

}  // namespace rvtmatch
