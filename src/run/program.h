// Entry of the program: command line, console dialogue, the run, and the one
// place where a failure is turned into a message and an exit status.
#pragma once

namespace rvtmatch {

// Binds each of standard input, output and error that is closed to
// /dev/null, so that no file opened later takes its number and receives the
// console's text. Called first, before anything opens a file.
void EnsureStandardStreams();

// The whole program: command line, run, messages; returns the exit status
// (0 done, 1 a failure, 2 a wrong command line, 3 an internal error). Every
// write to the console is checked: one that fails is a failure.
int ProgramMain(int argc, char** argv);

}  // namespace rvtmatch
