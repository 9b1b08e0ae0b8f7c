// ReadFormatted: a fixed-column read statement. The format is walked as on
// output; each data descriptor takes the next w columns of the current line
// (blank beyond its end), nX skips, '/' and reversion go to the next line.
#include <string>
#include <variant>

#include "textio/format.h"
#include "textio/format_program.h"
#include "textio/lines.h"
#include "textio/read_text.h"

namespace rvtmatch {
namespace {

// Reals side by side in one array, as targets one after the other.
struct RealRun {
  std::span<float> reals;
  size_t size() const { return reals.size(); }
  Target operator[](size_t i) const { return &reals[i]; }
};

// Targets is std::span<const Target> or RealRun.
template <typename Targets>
class FieldReader {
 public:
  FieldReader(LineReader& in, const Format::Impl& format, Targets targets, std::string_view context)
      : in_(in), format_(format), targets_(targets), context_(context) {}

  bool HasMore() const { return next_ < targets_.size(); }

  void NewLine() {
    if (!in_.NextLine(line_)) in_.Fail("end of file", context_);
    column_ = 0;
  }

  void Literal(const FormatItem&) const { Refuse("holds literal text, which a read cannot take"); }

  void Skip(int32_t n) { column_ += static_cast<size_t>(n); }

  void Slash(int32_t n) {
    for (int32_t k = 0; k < n; ++k) NewLine();
  }

  void Revert() { NewLine(); }

  [[noreturn]] void NoDataForRemaining() const {
    Refuse("has no data descriptor for the variables left to read");
  }

  void Data(const FormatItem& item) {
    const Target& target = targets_[next_++];
    if (item.kind == 'A' && std::holds_alternative<TextTarget>(target)) {
      ReadText(item, std::get<TextTarget>(target));
    } else if (item.kind == 'I' && std::holds_alternative<int32_t*>(target)) {
      const std::string_view digits = TakeField(item.w);
      StoreInteger(in_, digits, Trimmed(), context_, *std::get<int32_t*>(target));
    } else if (item.kind != 'I' && item.kind != 'A' && std::holds_alternative<float*>(target)) {
      const std::string_view digits = TakeField(item.w);
      StoreReal(in_, digits, item.d, Trimmed(), context_, *std::get<float*>(target), scratch_);
    } else {
      const char* kind = std::holds_alternative<int32_t*>(target) ? "an integer"
                         : std::holds_alternative<float*>(target) ? "a real"
                                                                  : "a text";
      Refuse("has " + DescriptorName(item) + " for " + kind + " variable");
    }
  }

 private:
  [[noreturn]] void Refuse(const std::string& what) const {
    in_.Fail("format '" + std::string(ShownFormatText(format_)) + "' " + what, context_);
  }

  // The part of the line in the next w columns (shorter or empty past the
  // end of the line); advances the column.
  std::string_view Columns(int32_t w) {
    const size_t begin = std::min(column_, line_.size());
    const size_t end = std::min(column_ + static_cast<size_t>(w), line_.size());
    column_ += static_cast<size_t>(w);
    return std::string_view(line_).substr(begin, end - begin);
  }

  // Takes a numeric field: its characters without blanks, and keeps the
  // field as written for a message.
  std::string_view TakeField(int32_t w) {
    field_ = Columns(w);
    const std::string_view written = Trimmed();
    if (written.empty()) return "0";  // an all-blank field reads as zero
    // Blanks inside the number are left out; a field without any (the
    // usual case) is its own text.
    if (written.find(' ') == std::string_view::npos) return written;
    digits_.clear();
    for (char c : written) {
      if (c != ' ') digits_ += c;
    }
    return digits_;
  }

  std::string_view Trimmed() const {
    std::string_view shown = field_;
    while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    return shown;
  }

  void ReadText(const FormatItem& item, const TextTarget& target) {
    if (target.length < 0) Refuse("reads into a text of negative length");
    const auto length = static_cast<size_t>(target.length);
    const size_t w = item.w > 0 ? static_cast<size_t>(item.w) : length;
    std::string padded(Columns(static_cast<int32_t>(w)));
    padded.resize(w, ' ');
    // Aw wider than the text keeps the rightmost characters of the field.
    if (w > length) padded.erase(0, w - length);
    padded.resize(length, ' ');
    *target.text = std::move(padded);
  }

  LineReader& in_;
  const Format::Impl& format_;
  Targets targets_;
  std::string_view context_;
  std::string line_;
  size_t column_ = 0;
  size_t next_ = 0;
  std::string_view field_;
  std::string digits_;
  std::string scratch_;
};

}  // namespace

void ReadFormatted(LineReader& in, const Format& format, std::span<const Target> targets,
                   std::string_view context) {
  FieldReader<std::span<const Target>> reader(in, format.impl(), targets, context);
  reader.NewLine();
  WalkFormat(format.impl(), reader);
}

void ReadFormatted(LineReader& in, const Format& format, std::span<float> reals,
                   std::string_view context) {
  FieldReader<RealRun> reader(in, format.impl(), RealRun{reals}, context);
  reader.NewLine();
  WalkFormat(format.impl(), reader);
}

}  // namespace rvtmatch
