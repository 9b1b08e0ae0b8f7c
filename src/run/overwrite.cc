/*
 * Decides, before a file is replaced, whether its name may be taken over; each function returns
 * quietly when it may and throws Failure when not. The first compares files on disk, the second
 * looks at the content of an old report.
 */
#include "run/overwrite.h"

#include <filesystem>
#include <fstream>

#include "common/error.h"

namespace rvtmatch {

void RefuseToReplaceInput(const std::string& output, std::span<const RunInput> inputs) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(output, ec)) return;
  for (const RunInput& input : inputs) {
    // An input without a name is skipped. With an error code passed in, a failed comparison gives
    // false instead of throwing, so an input that is not on disk does not match.
    if (input.path.empty() || !fs::equivalent(output, input.path, ec)) continue;
    throw Failure("--overwrite does not replace '" + output + "': it is " + input.what + " '" +
                  input.path + "'");
  }
}

void RefuseToReplaceNonReport(const std::string& report) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(report, ec)) return;  // absent, or refused at its creation
  std::ifstream in(report, std::ios::binary);
  std::string first;
  if (!in || !std::getline(in, first)) return;  // empty
  // Lets a report with CR LF line ends pass as well: its first line arrives as "1" followed by a
  // carriage return.
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (first == "1") return;
  throw Failure("--overwrite does not replace '" + report +
                "': it does not begin like a report of this program (a first line \"1\")");
}

}  // namespace rvtmatch
