// `rvtmatch suite`: a set of records matched (or scaled) to one target by
// runs of one deck, judged together by a code's rule. The command line is
// ParseSuiteOptions' (suite_options.h).
//
// The steps: the deck's records are located (deck_outline.h), the target
// resolved (the --target, or the deck's design points) and, when the rule
// asks the runs to aim above it, raised; each seed is read (suite_seed.h),
// given a folder FOLDER/NN-NAME/ (created new) holding its seed in the
// deck's layout (seed.txt) and its deck (deck.dat: the deck with that seed
// and the target's design points), and run there (suite_runs.h) with the
// run options; with --scale-only each seed times its factor is written as
// NAME.AT2 instead. Then the record each run wrote is read back and its
// double-precision spectrum (spectrum/response_spectrum.h) computed at
// 100 periods per decade, at the deck's damping, and the suite judged
// (suite_rule.h); FOLDER/suite.txt, suite.csv and suite.svg are written
// (suite_files.h), and FOLDER/judge.txt with what --judge needs to judge the
// folder again (the target, the range, the damping).
//
// Returns 0 (judged and met, or not judged), 3 (judged and not met), 1 (a
// run or the suite failed; the others went on), 2 (usage).
#pragma once

#include <string>
#include <vector>

namespace rvtmatch {

int SuiteCommand(int argc, char** argv);

// For callers that run the runs themselves (the Python module, whose runs
// may go to the workers of a cluster, and whose working folder is the one
// it names: FOLDER may be any path here, unlike on the command line). `words` are the suite's
// command line after "suite". Prepares a matched suite as the command does, every run's folder with
// its deck and seed and FOLDER/judge.txt, without running it; returns the folders of the runs to
// make (rvtmatch DECK REPORT FREQS with deck.dat, report.txt and the absolute FREQS in each), and
// puts in `failed` the labels and messages of the seeds that could not be read. With --scale-only
// the whole suite is made and judged (no run is needed) and no folder returned. `status` receives
// the command's exit status (0 once a matched suite is prepared). A usage error throws
// ArgumentError.
struct PreparedRun {
  std::string label, folder, failure;  // failure: empty when the folder is ready
  std::string pair;                    // --pairs: the second component the run gets as --pair
};
std::vector<PreparedRun> PrepareSuite(const std::vector<std::string>& words, int& status);

// `suite --judge FOLDER ...` as the command does it (words after "suite");
// returns its exit status, suite.txt's text in `text`.
int JudgeSuiteFolder(const std::vector<std::string>& words, std::string& text);

}  // namespace rvtmatch
