// Entry of the program: command line, console dialogue, the run, and the one
// place where a failure is turned into a message and an exit status.
#pragma once

#include <string>

#include "common/check_verdict.h"
#include "common/run_options.h"
#include "output/summary.h"
#include "output/summary_results.h"
#include "run/sequence.h"

namespace rvtmatch {

// Binds each of standard input, output and error that is closed to
// /dev/null, so that no file opened later takes its number and receives the
// console's text. Called first, before anything opens a file.
void EnsureStandardStreams();

// The whole program: command line, run, messages; returns the exit status
// (0 done, 1 a failure, 2 a wrong command line, 3 a record that fails the
// check asked for, --check). Every
// write to the console is checked: one that fails is a failure.
int ProgramMain(int argc, char** argv);

// What a run gives its caller: the results (with a failure, the warnings
// given before it), the summary's text and the verdict of the check.
struct RunOutcome {
  RunResults results;
  std::string summary;  // the text --summary prints; filled when asked or for_caller
  CheckVerdict verdict;
};

// One run as asked, the same for the command line and the Python module:
// RunSequence, then the outputs asked for by options (WriteOptionOutputs)
// and the summary's text. On the console (not for_caller) the summary goes
// to standard output when asked, and the verdict of a check to standard
// error. The results are gathered when for_caller or an option needs them.
// Failures throw as RunSequence's do.
void RunRequested(const RunRequest& request, RunOutcome& outcome);

// The files asked for by options, after a run, in the working folder: the
// CSV tables, the PEER records, then the plot; each file written is
// appended to r.files. Each file is created new (or, with overwrite,
// replaces a file of its name that is none of the run's inputs); an
// existing one throws Failure and is left as it is, and a failure names
// the files created and, without overwrite, ends "remove them or rerun
// with" the request's spelling of the overwrite option.
void WriteOptionOutputs(const RunRequest& request, RunResults& r);

}  // namespace rvtmatch
