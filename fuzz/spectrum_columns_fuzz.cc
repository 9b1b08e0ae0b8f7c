// The column readers of the `spectrum` command (comma- or
// semicolon-separated records, with or without a header) on arbitrary
// files, with and without --dt and --units.
//
// Input layout:
//   line 1   the options: words "dt=S" (--dt S when S is a positive
//            number) and "units=g|m/s2|cm/s2"; other words are ignored
//   rest     the record file
//
// Properties checked, for a file that the reader takes as columns (not
// PEER): the layout's columns are in range and distinct; a record read has
// 2 to kMaxRecordSamples finite samples and a positive finite step, which
// is --dt exactly when there is no time column; its samples are, bit for
// bit, those of the acceleration column as a plain split of the file's
// lines at the separator gives them (blank and '#' lines and the header
// skipped, fields trimmed, one separator allowed at a line's end), in the
// unit of --units or of the header. A refusal is one printable line naming
// the file.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record_options.h"
#include "spectrum/spectrum_columns.h"
#include "spectrum/spectrum_record.h"
#include "support.h"
#include "textio/number_stream.h"

namespace rvtmatch::fuzz {
namespace {

constexpr const char* kFile = "record.csv";

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// The acceleration column by a plain split of the lines; nothing when a
// line does not split into the layout's numbers.
std::optional<std::vector<double>> SplitColumn(std::string_view file, const ColumnLayout& l) {
  std::vector<double> acc;
  int32_t line_number = 0;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    const std::string_view line = Trim(file.substr(start, end - start));
    start = end + 1;
    if (++line_number <= l.header_line || line.empty() || line[0] == '#') continue;
    std::string_view rest = line;
    if (rest.back() == l.separator) rest.remove_suffix(1);
    std::vector<std::string_view> fields;
    for (;;) {
      const size_t cut = rest.find(l.separator);
      fields.push_back(Trim(rest.substr(0, cut)));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    if (static_cast<int32_t>(fields.size()) != l.columns) return std::nullopt;
    for (const std::string_view f : fields) {
      if (!ParseDecimal(f)) return std::nullopt;
    }
    acc.push_back(*ParseDecimal(fields[static_cast<size_t>(l.acc)]));
  }
  return acc;
}

void CheckLayout(const ColumnLayout& l) {
  if (l.columns < 1 || l.acc < 0 || l.acc >= l.columns || l.time < -1 || l.time >= l.columns ||
      l.time == l.acc) {
    Finding("a layout of " + std::to_string(l.columns) + " columns with time " +
            std::to_string(l.time) + " and acceleration " + std::to_string(l.acc));
  }
  if (l.header_line > 0 && static_cast<int32_t>(l.names.size()) != l.columns) {
    Finding("a header of " + std::to_string(l.names.size()) + " names for " +
            std::to_string(l.columns) + " columns");
  }
}

void CheckRecord(const GroundRecord& r, const ColumnLayout& l, const RecordOptions& o,
                 std::string_view file) {
  if (r.acc_g.size() < 2 || static_cast<int64_t>(r.acc_g.size()) > kMaxRecordSamples) {
    Finding("a record of " + std::to_string(r.acc_g.size()) + " samples");
  }
  for (const double a : r.acc_g) {
    if (!std::isfinite(a)) Finding("a sample that is not finite");
  }
  if (!(r.dt > 0.0) || !std::isfinite(r.dt)) Finding("a time step that is not positive and finite");
  if ((l.time < 0) != o.dt.has_value() || (o.dt && r.dt != *o.dt)) {
    Finding("--dt taken where a time column gives the step, or missing where none does");
  }
  std::optional<std::vector<double>> split = SplitColumn(file, l);
  if (!split) Finding("a record read from lines that do not split into the columns");
  AccelerationInG(o.units.value_or(l.unit.value_or(AccelerationUnit::kG)), *split);
  if (*split != r.acc_g) Finding("samples other than those of the acceleration column");
}

void CheckMessage(const std::string& message) {
  if (message.find(kFile) == std::string::npos) Finding("a message without the file");
  if (Printable(message) != message) Finding("a message that is not one printable line");
}

void Run(std::string_view input) {
  EnterScratchFolder();
  std::string_view options_line, file;
  SplitFirstLine(input, options_line, file);
  const RecordOptions options = ParseRecordOptions(options_line);
  PutFile(kFile, file);
  try {
    NumberStream in = NumberStream::Open(kFile);
    const std::vector<std::string> head = in.PeekLines(64, 4096);
    const bool peer = head.size() >= 4 && head[3].find("NPTS") != std::string::npos &&
                      head[3].find("DT") != std::string::npos;
    if (peer) return;  // the record target's business
    const std::optional<ColumnLayout> layout = ColumnLayoutOf(kFile, head);
    if (!layout) return;
    CheckLayout(*layout);
    CheckRecord(ReadGroundRecord(kFile, options), *layout, options, file);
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
