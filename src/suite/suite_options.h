// The command line of `rvtmatch suite` (argv[0] is "suite"):
//
//   DECK FREQS SEED... [--pairs] [--code ec8|asce7-22] [--periods TLO,THI]
//   [--scale-only] [--target TARGET] [--out FOLDER] [--jobs N] [--shard I/N]
//   [run options]
//   --judge FOLDER [--code ...] [--periods TLO,THI] [--target TARGET]
//
// Valued options take their value as the next argument or after '='. The
// run options are those of the run's table (common/run_options.h), given to
// every run; --target is the suite's own target and goes to the runs as
// their design points. A usage error is a UsageError
// (common/error.h).
#pragma once

#include <string>
#include <vector>

#include "common/run_options.h"
#include "suite/suite_rule.h"

namespace rvtmatch {

extern const char* const kSuiteUsage;

struct SuiteOptions {
  std::string deck, freqs;
  std::vector<std::string> seeds;
  std::string judge;  // --judge FOLDER
  SuiteCode code = SuiteCode::kNone;
  bool periods = false;  // --periods given
  double tlo = 0.0, thi = 0.0;
  bool scale_only = false;
  bool pairs = false;  // --pairs: the seeds two by two, the horizontals of one recording
  std::string out = "suite";
  int jobs = 0;  // 0: the machine's cores
  int shard = 1, shards = 1;
  RunChoices run;  // the run options, --target among them
  bool help = false;
};

SuiteOptions ParseSuiteOptions(int argc, char** argv);

}  // namespace rvtmatch
