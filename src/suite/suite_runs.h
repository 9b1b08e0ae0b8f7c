// The runs of a suite, each one the program itself started in its own
// folder (its files are named from the deck's title, in the working
// folder of the run), several at a time. Its console (standard output and
// error) goes to console.txt in its folder. A run that fails does not stop
// the others.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rvtmatch {

struct SuiteRun {
  std::string label;              // NN-NAME, as progress and reports name it
  std::string folder;             // where it runs (exists, holds its deck)
  std::vector<std::string> args;  // after the program's name
};

struct SuiteRunOutcome {
  bool ok = false;      // the run ended and wrote its record (status 0 or 3)
  int status = -1;      // the run's exit status (-1: did not start or was killed)
  double wall_s = 0.0;  // from its start to its end
  double cpu_s = 0.0;   // user and system time of the run
  std::string message;  // why it failed: the run's last line on its console
};

// Called after each run ends, with its index, in the order runs end.
using RunFinished = std::function<void(size_t, const SuiteRunOutcome&)>;

// Starts the program (the executable of this process) for each run, at most
// `jobs` at a time, and waits for all. Never throws for a run that fails;
// Failure when a run cannot be started at all.
std::vector<SuiteRunOutcome> RunSuite(const std::vector<SuiteRun>& runs, int jobs,
                                      const RunFinished& finished);

// The folder's console.txt's last line from the program ("rvtmatch: ..."),
// or the status when there is none.
std::string FailureMessageOf(const std::string& folder, int status);

}  // namespace rvtmatch
