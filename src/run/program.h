// Entry of the program: command line, console dialogue, the run, and the one
// place where a failure is turned into a message and an exit status.
#pragma once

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

// The outputs asked for by options, after a run, in the working folder:
// the CSV tables, the PEER records, the plot, then the summary (which lists
// them, its match check over asked.match); each file written is appended
// to r.files. Each file is created new (or, with overwrite, replaces a file
// of its name that is none of the run's inputs); an existing one throws
// Failure and is left as it is, and a failure names the files created and,
// without overwrite, ends "remove them or rerun with <overwrite_spelling>".
void WriteOptionOutputs(const RunChoices& asked, const RunFiles& files, RunResults& r,
                        const char* overwrite_spelling = "--overwrite");

}  // namespace rvtmatch
