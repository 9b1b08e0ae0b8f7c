// Format::Parse: turns a format text into the item list of format_program.h.
// Every malformed text is refused with a message naming the fault; counts
// and the total expansion are bounded so that no text can make a write hang
// or allocate without bound.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "textio/format.h"
#include "textio/format_program.h"

namespace rvtmatch {
namespace {

// Repeat counts, widths, decimals and nX counts above this are refused.
constexpr int32_t kMaxCount = 100000;
// Columns one pass through the format may produce, counting every repeat.
constexpr int64_t kMaxExpanded = 10'000'000;
// Nesting depth of parenthesised groups.
constexpr int kMaxDepth = 50;

bool IsQuote(char c) { return c == '"' || c == '\''; }

// One-shot parser by recursive descent: ParseList, ParseItem and ParseGroup call each other and
// share the cursor pos_. s_ is a view into compact_, so compact_ must stay unchanged once parsing
// starts, and Run empties impl_, so it can be called only once.
class Parser {
 public:
  explicit Parser(std::string_view original) : original_(original) {}

  Format::Impl Run() {
    Compact();
    std::string_view body = compact_;
    // Stripping the outer pair puts the groups inside it at depth 0. Otherwise "(I5,2(F8.3))"
    // would record the whole format as its last top-level group, not 2(F8.3).
    if (HasOuterParentheses()) body = body.substr(1, body.size() - 2);
    s_ = body;
    ParseList(0);
    // "()" leaves an empty body and ends here; a lone "$" pushes no item either but is accepted.
    if (impl_.items.empty() && !impl_.ends_with_dollar) Fail("the format is empty");
    CheckExpansion();
    FindReversion();
    impl_.text = std::string(original_);
    return std::move(impl_);
  }

 private:
  // What the list loop met last, which decides whether a comma is required, allowed or an error.
  // kSlash also stands for '$'.
  enum class Prev { kStart, kItem, kComma, kSlash };

  [[noreturn]] void Fail(const std::string& what) const {
    std::string_view shown = original_;
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back()))) {
      shown.remove_suffix(1);
    }
    throw Failure("invalid format text '" + std::string(shown) + "': " + what);
  }

  // Drops blanks outside literals and folds letters to upper case, so that
  // "( 8f9 . 6 )" reads as "(8F9.6)".
  void Compact() {
    // Holds the quote character that opened the literal, so the other kind of quote inside it is
    // ordinary text.
    char quote = 0;
    for (char c : original_) {
      if (quote != 0) {
        compact_ += c;
        if (c == quote) quote = 0;  // a doubled quote reopens at once
      } else if (IsQuote(c)) {
        quote = c;
        compact_ += c;
      } else if (!std::isspace(static_cast<unsigned char>(c))) {
        compact_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    if (quote != 0) Fail("literal text without its closing quote");
  }

  // True when the text is one parenthesised list: "(...)" whose first '('
  // closes at the last character.
  bool HasOuterParentheses() const {
    if (compact_.size() < 2 || compact_.front() != '(' || compact_.back() != ')') return false;
    int depth = 0;
    char quote = 0;
    for (size_t k = 0; k < compact_.size(); ++k) {
      const char c = compact_[k];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (IsQuote(c)) {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        // In "(I5),(I6)" the first '(' closes at index 3 of 9 characters, so the answer is false
        // and both groups stay whole.
        return k + 1 == compact_.size();
      }
    }
    // Unbalanced text such as "((I5)" ends up here; ParseList then reports the missing ')'.
    return false;
  }

  bool AtEnd() const { return pos_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  // Items up to the end of the text (depth 0) or up to the ')' of a group.
  void ParseList(int depth) {
    // A comma just before ')' or the end leaves the loop normally and is caught by the check after
    // it.
    Prev prev = Prev::kStart;
    for (;;) {
      if (AtEnd()) {
        if (depth > 0) Fail("missing ')'");
        break;
      }
      const char c = Peek();
      if (c == ')') {
        if (depth == 0) Fail("')' without a matching '('");
        if (prev == Prev::kStart) Fail("empty parentheses");
        ++pos_;
        break;
      }
      if (impl_.ends_with_dollar) Fail("'$' is allowed only at the end of the format");
      if (c == ',') {
        if (prev != Prev::kItem && prev != Prev::kSlash) Fail("empty item before ','");
        ++pos_;
        prev = Prev::kComma;
        continue;
      }
      // Blanks are already gone, so "I5 2/" reads as I52 and a slash; a counted slash after a
      // number needs its comma.
      if (prev == Prev::kItem && !StartsSlash()) Fail("missing ',' before '" + Rest() + "'");
      prev = ParseItem(depth) ? Prev::kSlash : Prev::kItem;
    }
    if (prev == Prev::kComma) Fail("empty item after ','");
  }

  // True when the next item is a '/' (with or without a count) or '$',
  // which need no comma around them.
  bool StartsSlash() const {
    // Looks past the digits without consuming them. A counted '$' does not qualify, so "(I5)3$" is
    // reported as a missing comma.
    size_t k = pos_;
    while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
    return k < s_.size() && (s_[k] == '/' || (s_[k] == '$' && k == pos_));
  }

  std::string Rest() const { return std::string(s_.substr(pos_, 12)); }

  // Parses one item; returns true for '/' and '$' (no comma needed after).
  bool ParseItem(int depth) {
    const size_t start = pos_;
    const int32_t count = ParseNumber("repeat count");
    // ParseNumber returns 0 both for no digits and for "0"; only the cursor's movement tells them
    // apart.
    const bool counted = pos_ > start;
    if (counted && count == 0 && Peek() != 'X') Fail("repeat count 0");
    const int32_t repeat = counted ? count : 1;
    const char c = Peek();
    if (c == '(') {
      ParseGroup(depth, repeat);
    } else if (IsQuote(c)) {
      ParseLiteral(repeat);
    } else if (c == '/') {
      ++pos_;
      Push(FormatOp::kSlash, repeat);
      return true;
    } else if (c == '$') {
      if (counted) Fail("a count before '$'");
      if (depth > 0) Fail("'$' is allowed only at the end of the format");
      ++pos_;
      // '$' adds no item, only this flag, which also makes ParseList refuse whatever follows.
      impl_.ends_with_dollar = true;
      return true;
    } else if (c == 'X') {
      if (!counted) Fail("missing count before X");
      if (count == 0) Fail("0X moves no column");
      ++pos_;
      Push(FormatOp::kSkip, count);
    } else if (c == 'I' || c == 'F' || c == 'E' || c == 'A') {
      ParseData(c, repeat);
    } else if (AtEnd() || c == ',' || c == ')') {
      // ParseList deals with the end, ',' and ')' before calling ParseItem, so reaching this
      // branch means digits were read and count is meaningful.
      Fail("count " + std::to_string(count) + " not followed by a descriptor");
    } else {
      Fail("unknown descriptor '" + Rest() + "'");
    }
    return false;
  }

  void ParseGroup(int depth, int32_t repeat) {
    // Bounds the recursion: 50 nested groups pass and the next is refused, a stripped outer pair
    // not counted.
    if (depth + 1 > kMaxDepth) Fail("groups nested too deeply");
    ++pos_;
    // The index of the kGroupBegin item about to be pushed. An index stays valid while the nested
    // items make the vector grow; a reference would not.
    const auto begin = static_cast<int32_t>(impl_.items.size());
    Push(FormatOp::kGroupBegin, repeat);
    ParseList(depth + 1);
    Push(FormatOp::kGroupEnd, 1);
    if (depth == 0) top_level_groups_.push_back(begin);
  }

  void ParseLiteral(int32_t repeat) {
    const char quote = s_[pos_++];
    std::string text;
    for (;;) {
      if (AtEnd()) Fail("literal text without its closing quote");
      const char c = s_[pos_++];
      if (c == quote) {
        // Two quotes in a row stand for one: 'it''s' gives it's, and '' alone gives an empty
        // literal.
        if (Peek() != quote) break;
        ++pos_;
      }
      text += c;
    }
    FormatItem& item = Push(FormatOp::kLiteral, repeat);
    item.text = std::move(text);
  }

  void ParseData(char kind, int32_t repeat) {
    ++pos_;
    const std::string name(1, kind);
    const size_t width_start = pos_;
    const int32_t w = ParseNumber("width");
    const bool has_width = pos_ > width_start;
    if (!has_width && kind != 'A') Fail("missing width after " + name);
    if (has_width && w == 0) Fail("zero width in " + name + "0");
    int32_t d = 0;
    if (kind == 'F' || kind == 'E') {
      if (Peek() != '.') Fail(name + std::to_string(w) + " needs decimals, as in " + name + "10.3");
      ++pos_;
      const size_t d_start = pos_;
      d = ParseNumber("number of decimals");
      if (pos_ == d_start) Fail("missing decimals after " + name + std::to_string(w) + ".");
      if (kind == 'E' && d == 0) Fail("E" + std::to_string(w) + ".0 has no mantissa digit");
    } else if (Peek() == '.') {
      Fail(name + std::to_string(w) + " takes no decimals");
    }
    // Width and decimals are not compared, so F3.5 parses; AppendF fills such a field with
    // asterisks for finite values. A bare A keeps w = 0, the whole text.
    FormatItem& item = Push(FormatOp::kData, repeat);
    item.kind = kind;
    item.w = w;
    item.d = d;
  }

  // Digits at the current position (none: returns 0 and consumes nothing).
  int32_t ParseNumber(const char* what) {
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      value = value * 10 + (Peek() - '0');
      ++pos_;
      // Testing after each digit keeps value at or below 1000009, so a digit string of any length
      // cannot overflow.
      if (value > kMaxCount) {
        Fail(std::string(what) + " too large (at most " + std::to_string(kMaxCount) + ")");
      }
    }
    return static_cast<int32_t>(value);
  }

  // The reference points into the item vector and lasts only until the next Push, so callers fill
  // it in at once.
  FormatItem& Push(FormatOp op, int32_t count) {
    FormatItem& item = impl_.items.emplace_back();
    item.op = op;
    item.count = count;
    return item;
  }

  // Columns one pass through the format writes when every item is carried
  // out, each repeat multiplied in; saturates just above the limit.
  void CheckExpansion() {
    // A stack of the product of the enclosing repeats: in 100(100(I10)) the data item counts 10 ·
    // 100 · 100 = 100000 columns.
    std::vector<int64_t> factor{1};
    int64_t total = 0;
    auto add = [&](int64_t columns) {
      total += std::min(columns * factor.back(), kMaxExpanded + 1);
      if (total > kMaxExpanded) {
        Fail("repeat counts expand the format to more than " + std::to_string(kMaxExpanded) +
             " columns");
      }
    };
    for (const FormatItem& item : impl_.items) {
      switch (item.op) {
        case FormatOp::kGroupBegin:
          // Capped because 50 nested repeats of 100000 would overflow 64 bits; a capped factor
          // still exceeds the limit with the first item inside.
          factor.push_back(std::min(factor.back() * item.count, kMaxExpanded + 1));
          break;
        case FormatOp::kGroupEnd:
          factor.pop_back();
          break;
        case FormatOp::kLiteral:
          // An empty literal counts as one column, as does a bare A below, so huge repeats of
          // items without width are bounded too.
          add(int64_t{item.count} * std::max<int64_t>(1, static_cast<int64_t>(item.text.size())));
          break;
        case FormatOp::kData:
          add(int64_t{item.count} * std::max(1, item.w));
          break;
        case FormatOp::kSkip:
        case FormatOp::kSlash:
          add(item.count);
          break;
      }
    }
  }

  void FindReversion() {
    // In "I5,2(F8.3),A4" this is item 1, the kGroupBegin, so a restart takes in the group's repeat
    // count. Without groups it is the first item.
    impl_.reversion_start = top_level_groups_.empty() ? 0 : top_level_groups_.back();
    // The scan runs to the format's end, not just the group's, so a descriptor after the group
    // also counts.
    for (size_t k = static_cast<size_t>(impl_.reversion_start); k < impl_.items.size(); ++k) {
      if (impl_.items[k].op == FormatOp::kData) impl_.reversion_has_data = true;
    }
  }

  std::string_view original_;
  std::string compact_;
  std::string_view s_;
  size_t pos_ = 0;
  std::vector<int32_t> top_level_groups_;
  Format::Impl impl_;
};

}  // namespace

Format Format::Parse(std::string_view text) {
  return Format(std::make_unique<Impl>(Parser(text).Run()));
}

Format::Format(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Copies are deep. A moved-from Format holds no Impl, so it may only be assigned to or destroyed.
Format::Format(const Format& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Format& Format::operator=(const Format& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;
// Defined here, not in the header, because unique_ptr needs the complete Impl to delete it.
Format::~Format() = default;

const std::string& Format::text() const { return impl_->text; }
bool Format::ends_with_dollar() const { return impl_->ends_with_dollar; }

std::string DescriptorName(const FormatItem& item) {
  std::string name(1, item.kind);
  if (item.w > 0) name += std::to_string(item.w);
  if (item.kind == 'F' || item.kind == 'E') {
    name += '.';
    name += std::to_string(item.d);
  }
  return name;
}

// The result is a view into format.text and must not outlive the format.
std::string_view ShownFormatText(const Format::Impl& format) {
  std::string_view shown = format.text;
  while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back()))) {
    shown.remove_suffix(1);
  }
  return shown;
}

}  // namespace rvtmatch
