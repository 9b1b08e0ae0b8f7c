// The suite's own files, written after its runs: suite.txt (the runs, each
// record against the target over the range, the mean, each criterion of
// the rule with its figure and pass or fail, the scale factors, the
// times), suite.csv (each record's spectrum, the mean and the target at
// every period of the grid, RFC 4180) and suite.svg (the records in light
// lines, the mean, the target and the rule's limit on log axes, the range
// shaded). Writers only: every figure comes from the caller.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "suite/suite_rule.h"
#include "textio/outfile.h"

namespace rvtmatch {

struct SuiteRunLine {
  std::string label;    // NN-NAME
  bool ok = false;      // its record was judged
  std::string message;  // why not, or a note
  double wall_s = 0.0, cpu_s = 0.0;
  std::optional<double> factor;  // --scale-only: the record's factor
};

struct SuiteReport {
  std::string deck;
  std::string target;  // its description
  std::string aim;     // what the runs aimed at, empty when at the target
  SuiteRule rule;      // code kNone: not judged
  bool scale_only = false;
  bool pairs = false;  // members are pairs, their spectra RotD100
  double damping_percent = 0.0;
  JudgePeriodGrid grid;
  std::vector<double> target_sa;  // at each period of the grid
  double target_pga = 0.0;
  std::vector<SuiteMember> members;  // the records judged
  SuiteJudgement judgement;
  std::vector<SuiteRunLine> runs;    // every run, judged or not
  double lift = 1.0;                 // --scale-only: the common lift
  double wall_s = 0.0, cpu_s = 0.0;  // the suite's runs: elapsed, and their CPU summed
};

// Throws Failure naming the file that cannot be written.
void WriteSuiteText(const std::string& path, const SuiteReport& r, Existing existing);
void WriteSuiteCsv(const std::string& path, const SuiteReport& r, Existing existing);
void WriteSuiteSvg(const std::string& path, const SuiteReport& r, Existing existing);

// The text of suite.txt, for the file and for tests.
std::string SuiteText(const SuiteReport& r);

}  // namespace rvtmatch
