// The frequency and period lists of the `spectrum` command on arbitrary
// files.
//
// Input layout: the whole input is the list file, read once as frequencies
// and once as periods.
//
// Properties checked: a list read holds 1 to kMaxListEntries positive,
// finite values, and both readings agree (the name of the values changes
// only the messages). A refusal is one printable line naming the file.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "spectrum/spectrum_record.h"
#include "support.h"
#include "textio/number_stream.h"

namespace rvtmatch::fuzz {
namespace {

struct Outcome {
  std::vector<double> values;
  bool refused = false;
};

Outcome ReadAs(const std::string& what) {
  Outcome out;
  try {
    out.values = ReadPositiveList("list.txt", what);
  } catch (const Failure& failure) {
    const std::string message = failure.what();
    if (message.find("list.txt") == std::string::npos) Finding("a message without the file");
    if (Printable(message) != message) Finding("a message that is not one printable line");
    out.refused = true;
  }
  return out;
}

void Run(std::string_view input) {
  EnterScratchFolder();
  PutFile("list.txt", input);
  const Outcome freqs = ReadAs("frequency");
  const Outcome periods = ReadAs("period");
  if (freqs.refused != periods.refused || freqs.values != periods.values) {
    Finding("the list reads differently as frequencies and as periods");
  }
  if (freqs.refused) return;
  if (freqs.values.empty() || static_cast<int64_t>(freqs.values.size()) > kMaxListEntries) {
    Finding("a list of " + std::to_string(freqs.values.size()) + " values");
  }
  for (const double v : freqs.values) {
    if (!(v > 0.0) || !std::isfinite(v)) Finding("a value that is not positive and finite");
  }
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
