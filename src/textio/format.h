// Text record formatting: one small format language lays out every line the
// program writes and every fixed-column record it reads.
//
// Notation of a format text (parenthesised list, items separated by commas):
//   "text"   literal, copied on output       nX    move n columns right / skip n
//   /        end the line (k slashes leave k-1 empty lines)
//   $        at the end: do not end the line (console prompts)
//   Iw  Fw.d  Ew.d  Aw  A                     data descriptors
//   rD, r(...)                                repeat counts, nested groups
// Parse a format once and reuse it; the seed file's format text arrives at
// run time and goes through the same parser.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rvtmatch {

class Format {
 public:
  // Parses a format text such as (/, 5X, "*** ", A80) or 6E12.5 (the outer
  // parentheses may be omitted; blanks outside literals and letter case do
  // not matter; literals in double or single quotes, a doubled quote stands
  // for itself). Throws Failure "invalid format text '<text>': <fault>"
  // naming what is wrong; callers that read a file add the file and record.
  // Counts (repeat, width, decimals, nX) above 100000, a count of 0, and
  // texts whose repeats expand past 10^7 columns are refused.
  static Format Parse(std::string_view text);

  Format(const Format&);
  Format& operator=(const Format&);
  Format(Format&&) noexcept;
  Format& operator=(Format&&) noexcept;
  ~Format();

  const std::string& text() const;
  bool ends_with_dollar() const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  explicit Format(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// One value of a write statement. Texts are referenced, not copied: the
// referenced string must outlive the call.
using Value = std::variant<int32_t, float, std::string_view>;

// Writes one statement and returns its text. The statement begins a new line
// (the caller's file is always at a line start); every line it writes ends
// with '\n' except the last when the format ends with '$'. The statement
// ends at a data descriptor (or the format's end) with no value left;
// literal texts before that point are written, trailing nX are not. Values
// left at the format's end start a new line from the last top-level group.
// Fields: Iw takes int32_t, Fw.d and Ew.d float, Aw and A texts; a value of
// another type throws Failure "value 3 of a write is a real, which I5 of
// format '(...)' cannot write", and values left for a format whose repeated
// part has no data descriptor throw Failure too. Rounding is that of the
// exact binary value (ties to even); a field too narrow is all asterisks.
std::string WriteStatement(const Format& format, std::span<const Value> values);
std::string WriteStatement(const Format& format, std::initializer_list<Value> values);
// The same statement appended to out (no new allocation per statement when
// out is reused).
void AppendStatement(std::string& out, const Format& format, std::span<const Value> values);

// The statement of format (nEw.d), n = per_line, over values, appended to
// out: n fields a line, the remainder on the last line, every line ended by
// '\n' (no value at all: one empty line). The same text as AppendStatement
// with that format, laid out without walking the format per value: the
// inner loop of the time-history files.
void AppendEFieldLines(std::string& out, std::span<const float> values, int32_t per_line, int32_t w,
                       int32_t d);

// Single fields, as a write of one descriptor would lay them out.
std::string FormatI(int32_t value, int32_t w);
std::string FormatF(float value, int32_t w, int32_t d);
std::string FormatE(float value, int32_t w, int32_t d);

// Receiving variables of a fixed-column read. A text receives as many
// characters as its declared length (the string is resized to it).
struct TextTarget {
  std::string* text;
  int32_t length;
};
using Target = std::variant<int32_t*, float*, TextTarget>;

// Receiving variables of a free-format (list-directed) read.
using ListTarget = std::variant<int32_t*, float*>;

}  // namespace rvtmatch
