// Line-oriented text input with the diagnostics the run needs: every failure
// names the file and the line (record) where it happened.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace rvtmatch {

class LineReader {
 public:
  // Opens an existing file; throws Failure ("input file ... does not exist",
  // "... is a directory", "cannot open ...") when it cannot.
  static LineReader Open(const std::string& path);
  // Reads from text held in memory; name is used in diagnostics.
  static LineReader FromText(std::string name, std::string text);

  LineReader(LineReader&&) noexcept;
  LineReader& operator=(LineReader&&) noexcept;
  ~LineReader();

  // Next line without its line end (a final line without '\n' counts; a
  // '\r' before '\n' is dropped). False at end of file.
  bool NextLine(std::string& line);
  // Number of the line last returned by NextLine (1-based; 0 before any).
  int64_t line_number() const;
  const std::string& name() const;

  // Throws Failure "<what> in line <n> of <file>" (or "at the end of <file>").
  [[noreturn]] void Fail(std::string_view what) const;

  struct Impl;

 private:
  explicit LineReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// One formatted (fixed-column) read statement: begins with a new line,
// follows the format across '/' and reversion onto further lines. Fw.d and
// Ew.d: blanks ignored, implied decimal point when none is written, exponent
// accepted (E, D, or a sign); short lines are padded with blanks. An end of
// file or an unreadable field throws Failure naming the file, line and what
// (context, e.g. "deck record 11", is put in the message when not empty).
void ReadFormatted(LineReader& in, const Format& format, std::span<const Target> targets,
                   std::string_view context = {});

// One free-format read statement: values separated by blanks, commas or
// line ends, continuing over lines; r*c, null values, r* and '/' accepted;
// the rest of the last line read is ignored. Integers refuse real texts.
// End of file or an unreadable value throws Failure naming the file, line
// and context.
void ReadList(LineReader& in, std::span<const ListTarget> targets, std::string_view context = {});

}  // namespace rvtmatch
