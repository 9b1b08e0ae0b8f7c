// Free-format reads. Values are tokens between separators (blanks, tabs,
// commas, line ends); a comma right after a value (line ends and blanks
// between them allowed) only separates, any other comma stands for a null
// value. One pass over each line, so even a very long record reads in
// linear time.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "common/error.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/list_scanner.h"
#include "textio/liststmt.h"
#include "textio/read_text.h"

namespace rvtmatch {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsToken(char c) { return IsBlank(c) || c == ',' || c == '/'; }

}  // namespace

ListScanner::ListScanner(LineReader& in, std::string_view context) : in_(in), context_(context) {
  NewLine();
}

void ListScanner::NewLine() {
  if (!in_.NextLine(line_)) in_.Fail("end of file", context_);
  pos_ = 0;
}

void ListScanner::Next(ListTarget target) {
  if (ended_) return;
  if (copies_left_ > 0) {
    --copies_left_;
    if (!copy_text_.empty()) Store(copy_text_, copy_token_, target);
    return;
  }
  for (;;) {
    while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    if (pos_ == line_.size()) {
      NewLine();
      continue;
    }
    const char c = line_[pos_];
    if (c == '/') {
      ended_ = true;
      return;
    }
    if (c == ',') {
      ++pos_;
      const bool separates = after_value_;
      after_value_ = false;
      if (separates) continue;
      return;  // null value
    }
    const size_t start = pos_;
    while (pos_ < line_.size() && !EndsToken(line_[pos_])) ++pos_;
    const std::string_view token = std::string_view(line_).substr(start, pos_ - start);
    after_value_ = true;
    if (token.find('*') == std::string_view::npos) {
      Store(token, token, target);
    } else {
      Repeat(token, target);
    }
    return;
  }
}

// r*c: r copies of c; r*: r null values. The first goes to target now, the
// others to the next items.
void ListScanner::Repeat(std::string_view token, ListTarget target) {
  const size_t star = token.find('*');
  const std::string_view count_text = token.substr(0, star);
  // A repeat count is an integer like any other: beyond the largest 32-bit
  // integer it is refused, not taken as "as many as there are variables".
  constexpr int64_t kMaxRepeat = std::numeric_limits<int32_t>::max();
  int64_t count = 0;
  for (char c : count_text) {
    if (c < '0' || c > '9') in_.Fail("unreadable repeat count in " + ShownValue(token), context_);
    count = std::min<int64_t>(count * 10 + (c - '0'), kMaxRepeat + 1);
  }
  if (count_text.empty()) in_.Fail("missing repeat count in " + ShownValue(token), context_);
  if (count == 0) in_.Fail("repeat count 0 in " + ShownValue(token), context_);
  if (count > kMaxRepeat) in_.Fail("repeat count out of range in " + ShownValue(token), context_);
  copy_text_ = token.substr(star + 1);
  copy_token_ = token;
  copies_left_ = count - 1;
  if (!copy_text_.empty()) Store(copy_text_, copy_token_, target);
}

void ListScanner::Store(std::string_view text, std::string_view shown, ListTarget target) {
  if (std::holds_alternative<int32_t*>(target)) {
    StoreInteger(in_, text, shown, context_, *std::get<int32_t*>(target));
  } else {
    StoreReal(in_, text, 0, shown, context_, *std::get<float*>(target), scratch_);
  }
}

void ReadList(LineReader& in, std::span<const ListTarget> targets, std::string_view context) {
  ListScanner scanner(in, context);
  for (const ListTarget& target : targets) scanner.Next(target);
}

struct ListStatement::Impl {
  ListScanner scanner;
  bool finished = false;
};

ListStatement::ListStatement(LineReader& in, std::string_view context)
    : impl_(std::make_unique<Impl>(Impl{ListScanner(in, context)})) {}

ListStatement::~ListStatement() = default;

void ListStatement::Read(ListTarget target) {
  if (impl_->finished) throw Failure("read after the end of a free-format statement");
  impl_->scanner.Next(target);
}

void ListStatement::Finish() { impl_->finished = true; }

}  // namespace rvtmatch
