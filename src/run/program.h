// Entry of the program: command line, console dialogue, the run, and the one
// place where a failure is turned into a message and an exit status.
#pragma once

namespace rvtmatch {

int ProgramMain(int argc, char** argv);

}  // namespace rvtmatch
