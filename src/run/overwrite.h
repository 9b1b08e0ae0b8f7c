// What --overwrite may replace: the report and the files named after the
// run's own base, never an input of the run. An input is recognised as the
// same file under any name (a link, another spelling of the path); an
// existing report is recognised by its first line, the page control "1"
// that opens every report page, or by being empty, as a run that failed
// before its first page leaves it.
#pragma once

#include <span>
#include <string>

namespace rvtmatch {

struct RunInput {
  std::string path;
  const char* what;  // "the input deck", "the frequency data file", ...
};

// Throws Failure "--overwrite does not replace '<output>': it is <what>
// '<input>'" when output and an input are one file. A name not on disk
// passes.
void RefuseToReplaceInput(const std::string& output, std::span<const RunInput> inputs);

// Throws Failure when report is on disk and neither empty nor a report
// (first line "1"): whatever else it holds is kept.
void RefuseToReplaceNonReport(const std::string& report);

}  // namespace rvtmatch
