// A text file of numbers read piece by piece, for inputs that may be long or
// endless (a pipe, a device): the reader holds one piece of the file at a
// time, so the caller decides how many numbers it takes and reading stops
// there.
//
// Numbers are words separated by blanks, tabs and line ends (a '\r' before
// a line end is a blank). Blank lines and lines whose first non-blank
// character is '#' are skipped. A word is a decimal number, with an optional
// leading '+' and an E (or Fortran D) exponent, and must be finite.
//
// Bounds: a word longer than kMaxNumberWord characters is unreadable, and a
// file is read no further than kMaxInputBytes (then refused). Every failure
// is a Failure naming the file and the line, as LineReader's do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvtmatch {

inline constexpr size_t kMaxNumberWord = 64;
inline constexpr int64_t kMaxInputBytes = int64_t{1} << 30;

// The word read as a finite decimal number (see above); nothing otherwise.
std::optional<double> ParseDecimal(std::string_view word);

// The text shown in a message: control characters and bytes above 0x7E
// written as \0 or \xNN, so that a message stays one printable line.
std::string Printable(std::string_view text);

class NumberStream {
 public:
  // Opens an existing file, with LineReader::Open's failures.
  static NumberStream Open(const std::string& path);

  NumberStream(NumberStream&&) noexcept;
  NumberStream& operator=(NumberStream&&) = delete;
  NumberStream(const NumberStream&) = delete;
  ~NumberStream();

  // The first `count` lines of the file (without line ends), read ahead
  // without consuming them; fewer at the end of the file or at a line longer
  // than max_length. Only before anything is consumed.
  std::vector<std::string> PeekLines(int32_t count, size_t max_length);
  // Consumes `count` whole lines (as PeekLines returned them).
  void SkipLines(int32_t count);

  // Numbers from here on are fields separated by `separator` (',' or ';'),
  // blanks allowed around it: two numbers of a line with no separator
  // between them, or an empty field (a separator at the start of a line or
  // after another), are refused; one separator may end a line.
  void SeparateFieldsBy(char separator);

  // The next number; false at the end of the file. `what` names the values
  // in a failure: "unreadable <what> 'x' in line 3 of rec.txt".
  bool Next(double& value, std::string_view what);

  // Line of the number last returned (1-based; that of the last line
  // consumed before any number).
  int64_t line_number() const { return word_line_; }
  const std::string& name() const { return name_; }

  // "in line <n> of <file>", or once Next has returned false "after line
  // <n> of <file>" ("in <file>, which is empty" for an empty file).
  std::string Where() const;
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  NumberStream(std::string name, int fd);
  bool Fill();  // reads the next piece after what is held; false at the end
  int Get();    // the next byte, or −1 at the end
  void SkipRestOfLine();
  bool IsEndOfWord(int c) const;
  // The separator rules of SeparateFieldsBy at a separator, and at the
  // start of a number.
  void TakeSeparator();
  void StartField(std::string_view what);
  // The word at pos_ read as ParseDecimal reads it, when it is a short
  // decimal (see the reader) that ends inside the piece held, and pos_ moved
  // to its end; false, with nothing moved, for any other word.
  bool ReadShortWord(double& value);

  std::string name_;
  int fd_ = -1;
  std::string piece_;
  size_t pos_ = 0;
  int64_t bytes_read_ = 0;
  int64_t line_ = 1;       // line of the byte at pos_
  int64_t word_line_ = 0;  // line of the last number (or line consumed)
  bool at_line_start_ = true;
  bool at_end_ = false;     // the file has no more bytes to read
  bool exhausted_ = false;  // Next has returned false
  char separator_ = 0;      // 0: numbers separated by blanks only
  bool field_open_ = true;  // a separator (or the line's start) awaits a number
};

}  // namespace rvtmatch
