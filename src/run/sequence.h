// The run from top to bottom: the three files, the deck and its echo, the
// derived parameters, the seed, the controls and design spectrum, the output
// family, the random-vibration passes and listing, the time-domain passes
// and listing, the time-history files and the closing banner.
#pragma once

#include <string>
#include <vector>

#include "common/blocks.h"

namespace rvtmatch {

struct RunFiles {
  std::string deck;    // input data file (must exist)
  std::string report;  // output data file (created new)
  std::string freq;    // frequency data file (must exist)
};

struct RunOptions {
  // Folders searched for a built-in seed file after the working directory.
  std::vector<std::string> catalogue_dirs;
};

// Runs once. Every failure throws Failure; what was written stays written.
void RunSequence(const RunFiles& files, const RunOptions& options, RunContext& ctx);

}  // namespace rvtmatch
