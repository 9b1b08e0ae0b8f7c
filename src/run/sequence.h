// The run from top to bottom: the three files, the deck and its echo, the
// derived parameters, the seed, the controls and design spectrum, the output
// family, the random-vibration passes and listing, the time-domain passes
// and listing, the time-history files and the closing banner.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/check_verdict.h"
#include "common/run_options.h"
#include "output/summary_results.h"
#include "run/check.h"
#include "run/option_files.h"
#include "target/design_target.h"
#include "timedomain/pair_match.h"

namespace rvtmatch {

struct RunFiles {
  std::string deck;    // input data file (must exist)
  std::string report;  // output data file (created new)
  std::string freq;    // frequency data file (must exist)
};

// One run as its caller asks for it: the command line and the Python
// module each build one and run it (RunRequested, run/program.h).
struct RunRequest {
  RunFiles files;
  RunChoices choices;  // the options of the run (common/run_options.h)
  // Folders searched for a built-in seed file after the working directory.
  std::vector<std::string> catalogue_dirs;
  // The caller, not the console, takes what the run gives (the Python
  // module): the warnings are kept (RunResults::warnings) instead of being
  // printed on standard error as they arise, the results are always
  // gathered, and the summary's text is returned instead of printed.
  bool for_caller = false;
  // How the caller spells the overwrite option, for the messages about
  // files in the way of a rerun ("remove them or rerun with --overwrite").
  const char* overwrite_spelling = "--overwrite";
};

// Runs once, in blocks of its own. The deck and the frequency list are
// opened, and the list read, before the report is created, so that a wrong
// name leaves no file behind. An empty report name, or (with --overwrite) a
// report name that is an input, a folder, a device, a FIFO or a socket, is
// refused before anything is written. Once the deck has given the base and
// the keys, every output name is checked before any data file is made: the
// report's name may be none of them nor the seed's, and without
// --overwrite none of them may exist yet; a refusal there removes the
// report begun. When `results` is not null it receives what
// the outputs asked for by options show (output/summary_results.h). Every
// failure throws Failure; what was written stays written, and a failure
// after the report was created names the files the run created; a check
// asked of a deck that makes no record or reads no design spectrum throws
// ArgumentError. Returns the verdict of the check asked for (asked false
// without one); the verdict's section is in the report, before its banner.
CheckVerdict RunSequence(const RunRequest& request, RunResults* results = nullptr);

}  // namespace rvtmatch
