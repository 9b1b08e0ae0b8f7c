// What --overwrite may replace: the report and the files named after the
// run's own base, and only when a regular file or a link bears the name (a
// link is replaced, never followed); never an input of the run, a folder, a
// device, a FIFO or a socket. An input is recognised as the same file under
// any name (a link, another spelling of the path); an existing report is
// recognised by its first line, the page control "1" that opens every
// report page, or by being empty, as a run that failed before its first
// page leaves it.
#pragma once

#include <span>
#include <string>

namespace rvtmatch {

struct RunInput {
  std::string path;
  const char* what;  // "the input deck", "the frequency data file", ...
};

// Throws Failure "--overwrite does not replace '<output>': it is <what>
// '<input>'" when output and an input are one file, and "...: it is a
// device (a folder, a FIFO, a socket), not a file of this run" when such a
// thing bears the name. A name not on disk passes.
void RefuseToReplaceInput(const std::string& output, std::span<const RunInput> inputs);

// Throws Failure when report is a regular file that is neither empty nor a
// report (first line "1"): whatever else it holds is kept. The file is
// opened without following a link and without waiting on a FIFO.
void RefuseToReplaceNonReport(const std::string& report);

// Whether a and b name one file: the same path once "." and ".." are
// resolved by spelling, or, when both are on disk, the same file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace rvtmatch
