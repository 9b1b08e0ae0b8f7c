// The acceptance rules of codes for a suite of records, judged over a set
// of member spectra, and the factors of an amplitude-scaled suite. Pure
// numerics: the spectra come from the caller, evaluated at the periods of
// JudgePeriods.
//
// The rules:
// - ec8, EN 1998-1 3.2.3.1.2 (4) (for recorded records scaled to it,
//   3.2.3.1.3): single records, at least 3; the mean of their
//   5 %-damped spectra at least 0.90 of the elastic spectrum at every period
//   from 0.2·T1 to 2·T1 (the user gives the range), and the mean peak ground
//   acceleration at least the spectrum's zero-period value (ag·S).
// - asce7-22, ASCE 7-22 16.2.3: pairs, at least 11; the mean of the pairs'
//   maximum-direction spectra (RotD100) at least 1.10 of the target over the
//   range for spectrally matched records (16.2.3.3), 0.90 for amplitude-
//   scaled ones (16.2.3.2).
// A member is one record or, for a pair, the spectrum the rule names of its
// two components; the judge does not tell them apart.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rvtmatch {

enum class SuiteCode { kNone, kEc8, kAsce722 };

struct SuiteRule {
  SuiteCode code = SuiteCode::kNone;
  std::string_view name;    // "ec8", "asce7-22"
  std::string_view clause;  // where the code states it
  int min_members = 0;
  bool pairs = false;     // members are pairs of horizontal components
  double level = 0.0;     // the mean over the range at least level × target
  bool mean_pga = false;  // the mean PGA at least the target's zero-period value
  // The factor on the target each matched run aims at, so that the suite's
  // mean meets `level` with a margin: 1 where matching to the target meets
  // the rule (ec8), raised where the rule asks the mean above the target.
  double aim = 1.0;
};

// The rule of a code for matched or for amplitude-scaled records.
SuiteRule RuleOf(SuiteCode code, bool scale_only);

// Periods (s) from tlo to thi, both included, evenly spaced in log period
// at 100 or slightly more per decade, extended beyond the range at the same
// step down to span_lo and up to span_hi when these lie outside it.
// first_in_range and last_in_range give the indices of tlo and thi.
struct JudgePeriodGrid {
  std::vector<double> periods;
  size_t first = 0, last = 0;  // indices of tlo and thi
};
JudgePeriodGrid JudgePeriods(double tlo, double thi, double span_lo, double span_hi);

struct SuiteMember {
  std::string name;
  std::vector<double> sa;  // g, at each period of the grid
  double pga = 0.0;        // g
};

struct Criterion {
  std::string what;    // the rule's words
  std::string figure;  // the figure found
  bool pass = false;
};

struct RatioFigures {
  double lowest = 0.0, lowest_period = 0.0;
  double highest = 0.0, highest_period = 0.0;
  double mean = 0.0;  // mean of the ratio over the range's periods
};

struct SuiteJudgement {
  std::vector<double> mean;  // g, the members' mean at each period of the grid
  double mean_pga = 0.0;
  RatioFigures mean_ratio;                 // mean / target over the range
  std::vector<RatioFigures> member_ratio;  // each member / target over the range
  std::vector<Criterion> criteria;         // empty without a code
  bool pass = true;
};

// The mean of the members and each criterion of the rule (none for
// SuiteCode::kNone). target holds the target at each period of the grid,
// target_pga its zero-period value.
SuiteJudgement JudgeSuite(const SuiteRule& rule, const JudgePeriodGrid& grid,
                          std::span<const double> target, double target_pga,
                          std::span<const SuiteMember> members);

// The factor of each member of an amplitude-scaled suite: first the
// least-squares fit of ln(factor·SA / target) over the range (the geometric
// mean of target / SA), then one common lift, the smallest at or above 1
// that makes the scaled suite meet the rule (level and mean PGA); `lift`
// receives it.
std::vector<double> ScaleFactors(const SuiteRule& rule, const JudgePeriodGrid& grid,
                                 std::span<const double> target, double target_pga,
                                 std::span<const SuiteMember> members, double& lift);

}  // namespace rvtmatch
