// Format texts: parsed, then used to read a record and to write one.
//
// Input layout:
//   line 1   the format text, e.g. (2I5, F10.3, A40) or (/, 5X, "*** ", A80)
//   line 2   the number of values of the statements (default 8, at most 200)
//   rest     the lines a read statement takes its fields from
//
// The values have the types the format's data descriptors ask for, in the
// order a statement would take them (I: integer, F and E: real, A: text).
// They are read from the rest with the format (when the read is refused
// they keep preset values) and written with it. Property checked: a record
// written by a format and read back with it writes again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "support.h"
#include "textio/format.h"
#include "textio/format_program.h"
#include "textio/lines.h"

namespace rvtmatch::fuzz {
namespace {

constexpr int32_t kDefaultValues = 8;
constexpr int32_t kMaxValues = 200;
// Columns the values of one input may take: keeps every input well inside
// the time limit (a format may still expand to the parser's limit of 10^7
// columns before its first data descriptor).
constexpr int64_t kMaxColumns = 1'000'000;
// Receiving length of a text read by A without a width.
constexpr int32_t kPlainTextLength = 12;

struct Slot {
  char kind;       // 'I', 'R' (F or E) or 'A'
  int32_t length;  // text length for 'A'
};

struct StopCounting {};

// Walks the format as a statement with up to `wanted` values would, and
// records the type each value must have. Stops early when the values left
// could not be written, or when the text would grow past kMaxColumns.
class SlotPlanner {
 public:
  explicit SlotPlanner(size_t wanted) : wanted_(wanted) {}
  bool HasMore() const { return slots.size() < wanted_; }
  void Literal(const FormatItem& item) {
    Add(int64_t{item.count} * static_cast<int64_t>(item.text.size()));
  }
  void Skip(int32_t n) { Add(n); }
  void Slash(int32_t n) { Add(n); }
  void Revert() { Add(1); }
  [[noreturn]] void NoDataForRemaining() { throw StopCounting{}; }
  void Data(const FormatItem& item) {
    Add(item.w > 0 ? item.w : kPlainTextLength);
    if (item.kind == 'A') {
      slots.push_back({'A', item.w > 0 ? item.w : kPlainTextLength});
    } else {
      slots.push_back({item.kind == 'I' ? 'I' : 'R', 0});
    }
  }
  std::vector<Slot> slots;

 private:
  void Add(int64_t columns) {
    columns_ += columns;
    if (columns_ > kMaxColumns) throw StopCounting{};
  }
  size_t wanted_;
  int64_t columns_ = 0;
};

// Storage for the values of one statement.
struct Values {
  explicit Values(const std::vector<Slot>& slots)
      : ints(slots.size()), reals(slots.size()), texts(slots.size()) {
    for (size_t i = 0; i < slots.size(); ++i) {
      const auto k = static_cast<int32_t>(i);
      ints[i] = k * 37 - 100;
      reals[i] = static_cast<float>(k - 3) * 1.75f;
      // A text read into a variable always has the variable's length.
      texts[i] = "TEXT" + std::to_string(k);
      texts[i].resize(static_cast<size_t>(slots[i].length), ' ');
    }
  }
  std::vector<Target> Targets(const std::vector<Slot>& slots) {
    std::vector<Target> t;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].kind == 'I') t.emplace_back(&ints[i]);
      if (slots[i].kind == 'R') t.emplace_back(&reals[i]);
      if (slots[i].kind == 'A') t.emplace_back(TextTarget{&texts[i], slots[i].length});
    }
    return t;
  }
  std::vector<Value> Written(const std::vector<Slot>& slots) const {
    std::vector<Value> v;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].kind == 'I') v.emplace_back(ints[i]);
      if (slots[i].kind == 'R') v.emplace_back(reals[i]);
      if (slots[i].kind == 'A') v.emplace_back(std::string_view(texts[i]));
    }
    return v;
  }
  // A line end inside a text would not survive being written as a record.
  bool TextsHoldLineEnds() const {
    for (const std::string& t : texts) {
      if (t.find_first_of("\r\n") != std::string::npos) return true;
    }
    return false;
  }
  std::vector<int32_t> ints;
  std::vector<float> reals;
  std::vector<std::string> texts;
};

int32_t ValueCount(std::string_view line) {
  if (line.empty() || line.size() > 3) return kDefaultValues;
  int32_t n = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return kDefaultValues;
    n = n * 10 + (c - '0');
  }
  return std::min(n, kMaxValues);
}

std::vector<Slot> PlanSlots(const Format& format, int32_t wanted) {
  SlotPlanner planner(static_cast<size_t>(wanted));
  try {
    WalkFormat(format.impl(), planner);
  } catch (const StopCounting&) {
    // The values planned so far can all be written.
  }
  return planner.slots;
}

void CheckRoundTrip(const Format& format, const std::vector<Slot>& slots,
                    const std::string& first) {
  Values again(slots);
  LineReader in = LineReader::FromText("written", first);
  const std::vector<Target> targets = again.Targets(slots);
  // Fields of asterisks, literal texts and the like are refused on reading.
  if (!AcceptRefusal([&] { ReadFormatted(in, format, targets); })) return;
  const std::vector<Value> values = again.Written(slots);
  const std::string second = WriteStatement(format, values);
  if (second != first) {
    Finding("format '" + format.text() + "' wrote\n[" + first +
            "]\nand after reading that back\n[" + second + "]");
  }
}

void Run(std::string_view input) {
  std::string_view format_text, rest, count_line;
  SplitFirstLine(input, format_text, rest);
  SplitFirstLine(rest, count_line, rest);
  Format format = Format::Parse("(A)");
  if (!AcceptRefusal([&] { format = Format::Parse(format_text); })) return;

  const std::vector<Slot> slots = PlanSlots(format, ValueCount(count_line));
  Values values(slots);
  LineReader in = LineReader::FromText("record", std::string(rest));
  const std::vector<Target> targets = values.Targets(slots);
  AcceptRefusal([&] { ReadFormatted(in, format, targets); });

  std::string first;
  const std::vector<Value> written = values.Written(slots);
  if (!AcceptRefusal([&] { first = WriteStatement(format, written); })) {
    Finding("a write whose values suit the format was refused");
  }
  if (!values.TextsHoldLineEnds()) CheckRoundTrip(format, slots, first);
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
