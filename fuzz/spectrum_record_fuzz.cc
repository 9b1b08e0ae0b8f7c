// The record reader of the `spectrum` command on arbitrary files: PEER
// headers, plain samples, time and acceleration columns, with and without
// --dt and --units.
//
// Input layout:
//   line 1   the options: words "dt=S" (--dt S, S any text the reader
//            then gets as a number or, if unreadable, no --dt) and
//            "units=g|m/s2|cm/s2"; other words are ignored
//   rest     the record file
//
// Properties checked: a record read has 2 to kMaxRecordSamples finite
// samples and a positive finite step; with --dt it is plain samples at that
// step; a PEER or time-column record never took --dt or (PEER) --units. A
// refusal is one printable line naming the file.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "record_options.h"
#include "spectrum/spectrum_record.h"
#include "support.h"
#include "textio/number_stream.h"

namespace rvtmatch::fuzz {
namespace {

void CheckRecord(const GroundRecord& r, const RecordOptions& o) {
  if (r.acc_g.size() < 2 || static_cast<int64_t>(r.acc_g.size()) > kMaxRecordSamples) {
    Finding("a record of " + std::to_string(r.acc_g.size()) + " samples");
  }
  for (const double a : r.acc_g) {
    if (!std::isfinite(a)) Finding("a sample that is not finite");
  }
  if (!(r.dt > 0.0) || !std::isfinite(r.dt)) Finding("a time step that is not positive and finite");
  if (o.dt && (r.layout != RecordLayout::kSamples || r.dt != *o.dt)) {
    Finding("--dt given, but the record is not plain samples at that step");
  }
  if (!o.dt && r.layout == RecordLayout::kSamples) Finding("plain samples without --dt");
  if (o.units && r.layout == RecordLayout::kPeer) Finding("--units taken for a PEER record");
}

void CheckMessage(const std::string& message) {
  if (message.find("record.txt") == std::string::npos) Finding("a message without the file");
  if (Printable(message) != message) Finding("a message that is not one printable line");
}

void Run(std::string_view input) {
  EnterScratchFolder();
  std::string_view options_line, file;
  SplitFirstLine(input, options_line, file);
  const RecordOptions options = ParseRecordOptions(options_line);
  PutFile("record.txt", file);
  try {
    CheckRecord(ReadGroundRecord("record.txt", options), options);
  } catch (const Failure& failure) {
    CheckMessage(failure.what());
  }
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
