// Line-oriented text input with the diagnostics the run needs: every failure
// names the file and the line (record) where it happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace rvtmatch {

// The longest line a reader hands out: more than any format text can read
// (10^7 columns), so that only a file that is not text (a device of zeros,
// binary data) meets it, and memory stays bounded whatever is named.
inline constexpr size_t kMaxLineLength = size_t{1} << 24;

class LineReader {
 public:
  // Opens an existing file; throws Failure ("input file ... does not exist",
  // "... is a directory", "cannot open ...", "input file name ... holds a
  // NUL character") when it cannot.
  static LineReader Open(const std::string& path);
  // Reads from text held in memory; name is used in diagnostics.
  static LineReader FromText(std::string name, std::string text);

  LineReader(LineReader&&) noexcept;
  LineReader& operator=(LineReader&&) noexcept;
  ~LineReader();

  // Next line without its line end (a final line without '\n' counts; a
  // '\r' before '\n' is dropped). False at end of file. The file is read
  // only as far as the lines asked for. Throws Failure "a line longer than
  // 16777216 characters in line <n> of <file>", "not enough memory to read
  // line <n> of <file>" or "cannot read input file ...".
  bool NextLine(std::string& line);
  // Number of the line last returned by NextLine (1-based; 0 before any).
  int64_t line_number() const;
  const std::string& name() const;

  // True once NextLine has returned false.
  bool at_end() const;

  // Where the reader stands, for diagnostics: "in line <n> of <file>";
  // after the last line "after line <n> of <file>" ("in <file>, which is
  // empty" for an empty file); before the first line "before the first line
  // of <file>".
  std::string Where() const;

  // Throws Failure "<what> <Where()>", e.g. "unreadable number 'x.5' in
  // line 3 of deck.dat"; with a context (what was being read) it is added in
  // parentheses: "... in line 3 of deck.dat (deck record 3)". Its place is
  // the file, the line (0 at the end) and the context as the record.
  [[noreturn]] void Fail(std::string_view what) const;
  [[noreturn]] void Fail(std::string_view what, std::string_view context) const;

  struct Impl;

 private:
  explicit LineReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// One formatted (fixed-column) read statement: begins with a new line,
// follows the format across '/' and reversion onto further lines. Fw.d and
// Ew.d: blanks ignored, implied decimal point when none is written, exponent
// accepted (E, D, or a sign); an all-blank field is 0. Iw: blanks ignored.
// A: as many characters as the target's length; Aw: w characters, the
// rightmost ones kept when w exceeds the length. Short lines are padded
// with blanks; the rest of the last line is ignored. An end of file or an
// unreadable field throws Failure naming the file, line and what (context,
// e.g. "deck record 11", is put in the message when not empty):
//   "unreadable number 'x.5' in line 3 of deck.dat (deck record 3)"
//   "unreadable integer '1.5' in line 2 of deck.dat (...)"
//   "number '1E50' out of range in line 4 of seed.dat (...)"
//   "end of file after line 11 of seed.dat (seed samples)"
// A format that holds literal text, or whose descriptor does not suit the
// target's type (I for integers, F and E for reals, A for texts), is refused
// the same way.
void ReadFormatted(LineReader& in, const Format& format, std::span<const Target> targets,
                   std::string_view context = {});
// The same for a run of reals side by side (a record of samples), without a
// target list.
void ReadFormatted(LineReader& in, const Format& format, std::span<float> reals,
                   std::string_view context = {});

// One free-format read statement: values separated by blanks, tabs, commas
// or line ends (a line end counts as a blank), continuing over lines and
// skipping empty ones; r*c (r copies of c, which may go to targets of
// different types; copies beyond the last target are dropped), null values
// (leave the target unchanged: a comma with no value before it, r*), '/'
// (ends the statement, the rest unchanged). The rest of the last line read
// is ignored. Integers refuse real texts. End of file or an unreadable value
// throws Failure naming the file, line and context, with the messages of
// ReadFormatted, "repeat count 0 in '0*5' ..." and "repeat count out of
// range in ..." (a count beyond the largest 32-bit integer).
void ReadList(LineReader& in, std::span<const ListTarget> targets, std::string_view context = {});

}  // namespace rvtmatch
