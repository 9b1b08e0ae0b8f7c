// WriteStatement: one write statement, carried out item by item on a text
// that grows line by line. Columns skipped by nX are held back and become
// blanks only when something is written after them on the same line.
#include <string>
#include <variant>

#include "common/error.h"
#include "textio/fields.h"
#include "textio/format.h"
#include "textio/format_program.h"

namespace rvtmatch {
namespace {

const char* KindOfValue(const Value& value) {
  if (std::holds_alternative<int32_t>(value)) return "an integer";
  if (std::holds_alternative<float>(value)) return "a real";
  return "a text";
}

// Handler that WalkFormat drives for one statement. It holds the format, the values and the output
// by reference, so all three must outlive it.
class Writer {
 public:
  Writer(const Format::Impl& format, std::span<const Value> values, std::string& out)
      : format_(format), values_(values), out_(out) {}

  bool HasMore() const { return next_ < values_.size(); }

  void Literal(const FormatItem& item) {
    FlushSkip();
    for (int32_t r = 0; r < item.count; ++r) out_ += item.text;
  }

  // Skips in a row add up: 2X then 3X before a value give five blanks.
  void Skip(int32_t n) { pending_blanks_ += n; }

  // Held-back blanks are dropped first, so a skip at the end of a line leaves no trailing blanks.
  // Three slashes after some text end its line and add two empty ones.
  void Slash(int32_t n) {
    pending_blanks_ = 0;
    out_.append(static_cast<size_t>(n), '\n');
  }

  void Revert() { Slash(1); }

  // Indexes values_ unchecked: WalkFormat must have seen HasMore() return true just before. next_
  // moves on before the type test, so the message counts values from 1.
  void Data(const FormatItem& item) {
    FlushSkip();
    const Value& value = values_[next_++];
    if (item.kind == 'I' && std::holds_alternative<int32_t>(value)) {
      AppendI(out_, std::get<int32_t>(value), item.w);
    } else if (item.kind == 'F' && std::holds_alternative<float>(value)) {
      AppendF(out_, std::get<float>(value), item.w, item.d);
    } else if (item.kind == 'E' && std::holds_alternative<float>(value)) {
      AppendE(out_, std::get<float>(value), item.w, item.d);
    } else if (item.kind == 'A' && std::holds_alternative<std::string_view>(value)) {
      AppendA(out_, std::get<std::string_view>(value), item.w);
    } else {
      throw Failure("value " + std::to_string(next_) + " of a write is " + KindOfValue(value) +
                    ", which " + DescriptorName(item) + " of format '" +
                    std::string(ShownFormatText(format_)) + "' cannot write");
    }
  }

  [[noreturn]] void NoDataForRemaining() const {
    throw Failure("format '" + std::string(ShownFormatText(format_)) +
                  "' has no data descriptor for the values left to write");
  }

  // Blanks still pending are never written. With ends_with_dollar set the line stays open, and a
  // further AppendStatement on the same text continues it.
  void Finish() {
    if (!format_.ends_with_dollar) out_ += '\n';
  }

 private:
  void FlushSkip() {
    out_.append(static_cast<size_t>(pending_blanks_), ' ');
    pending_blanks_ = 0;
  }

  const Format::Impl& format_;
  std::span<const Value> values_;
  std::string& out_;
  size_t next_ = 0;
  int64_t pending_blanks_ = 0;
};

}  // namespace

// Writes straight into out, so when a value does not suit its descriptor, the text produced before
// the Failure stays there.
void AppendStatement(std::string& out, const Format& format, std::span<const Value> values) {
  Writer writer(format.impl(), values, out);
  WalkFormat(format.impl(), writer);
  writer.Finish();
}

std::string WriteStatement(const Format& format, std::span<const Value> values) {
  std::string out;
  AppendStatement(out, format, values);
  return out;
}

// The list's array lives until the call returns, so the span over it stays valid throughout.
std::string WriteStatement(const Format& format, std::initializer_list<Value> values) {
  return WriteStatement(format, std::span<const Value>(values.begin(), values.size()));
}

}  // namespace rvtmatch
