#include "textio/number_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/error.h"

namespace rvtmatch {
namespace {

constexpr size_t kPiece = size_t{1} << 16;

constexpr bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool IsWordEnd(int c) { return c == '\n' || IsBlank(c); }

// IsWordEnd of each byte, looked up in one step for the scan of a word.
constexpr std::array<bool, 256> kEndsWord = [] {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 256; ++c) ends[static_cast<size_t>(c)] = IsWordEnd(c);
  return ends;
}();

// The name in quotes with every byte shown as Printable shows it.
std::string QuotedPrintable(const std::string& path) {
  std::string quoted(1, '\'');
  quoted += Printable(path);
  quoted += '\'';
  return quoted;
}

[[noreturn]] void FailOpen(const std::string& path, int error) {
  throw Failure("cannot open input file " + QuotedPrintable(path) + ": " + std::strerror(error),
                {path, 0, ""});
}

// What a file that is not regular is, for a message.
std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO (named pipe) or a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostExactPower = 22;
constexpr uint64_t kMostExactInteger = uint64_t{1} << 53;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from p on as an integer, while it stays below `most`: false
// when it would not. p is left after the last digit.
bool TakeDigits(const char*& p, const char* last, uint64_t most, uint64_t& value, int& count) {
  for (; p != last && IsDigit(*p); ++p, ++count) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value >= most) return false;
  }
  return true;
}

// The common number of a record, a decimal whose digits form an integer
// below 2^53 and whose exponent leaves a power of ten that a double holds
// exactly, such as "-1.2345678E-02", read from p on: its digits as an
// integer and that power are both exact, so one multiplication or division
// gives the correctly rounded value, the one the general reader gives.
// Returns where the number ends (the caller checks that its word ends
// there), or nullptr for any other word, which the general reader then reads
// or refuses: this only saves its time.
const char* ReadShortDecimal(const char* p, const char* last, bool fortran, double& value) {
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int whole = 0, fraction = 0;
  if (!TakeDigits(p, last, kMostExactInteger, digits, whole)) return nullptr;
  if (p != last && *p == '.') {
    ++p;
    if (!TakeDigits(p, last, kMostExactInteger, digits, fraction)) return nullptr;
  }
  if (whole + fraction == 0) return nullptr;
  int exponent = 0;
  const char marker = p != last ? static_cast<char>(*p | 0x20) : '\0';
  if (marker == 'e' || (fortran && marker == 'd')) {
    ++p;
    const bool below = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    uint64_t magnitude = 0;
    int count = 0;
    constexpr uint64_t kMostExponent = 1000;
    if (!TakeDigits(p, last, kMostExponent, magnitude, count) || count == 0) return nullptr;
    exponent = below ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
  }
  const int power = exponent - fraction;
  if (power > kMostExactPower || power < -kMostExactPower) return nullptr;
  const auto exact = static_cast<double>(digits);
  const double magnitude =
      power >= 0 ? exact * kExactPowersOfTen[power] : exact / kExactPowersOfTen[-power];
  value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace

namespace {

// Any word ParseDecimal reads, by the standard library's correctly rounded
// reader; kept out of line so that the common short word's path stays small.
[[gnu::noinline]] std::optional<double> ParseAnyDecimal(std::string_view word) {
  char fortran[kMaxNumberWord];
  const bool has_d =
      std::any_of(word.begin(), word.end(), [](char c) { return (c | 0x20) == 'd'; });
  if (has_d && word.size() <= sizeof fortran) {
    for (size_t i = 0; i < word.size(); ++i) {
      fortran[i] = word[i] == 'D' ? 'E' : word[i] == 'd' ? 'e' : word[i];
    }
    word = std::string_view(fortran, word.size());
  }
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view word) {
  const char* first = word.data();
  const char* last = first + word.size();
  if (first != last && *first == '+') ++first;
  // A Fortran D exponent is read as an E in words no longer than a number
  // word may be.
  const bool fortran_exponent = word.size() <= kMaxNumberWord;
  double value = 0.0;
  if (ReadShortDecimal(first, last, fortran_exponent, value) == last) return value;
  return ParseAnyDecimal(word);
}

std::string Printable(std::string_view text) {
  std::string shown;
  for (const char ch : text) {
    // Without the cast, bytes from 0x80 up could be negative and would be printed with extra hex
    // digits.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0) {
      shown += "\\0";
    } else if (byte < 0x20 || byte >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
      shown += hex;
    } else {
      shown += ch;
    }
  }
  return shown;
}

NumberStream NumberStream::Open(const std::string& path) {
  // The system would take the name only up to its first NUL and open
  // another file than the one named.
  if (path.find('\0') != std::string::npos) {
    throw Failure("input file name " + QuotedPrintable(path) + " holds a NUL character");
  }
  // Opened without waiting, so that a FIFO with no writer cannot hang the
  // call, then refused unless the descriptor is a regular file (a FIFO, a
  // device or a socket could block or never end).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  const int open_error = errno;
  struct stat info {};
  if (fd < 0 ? ::stat(path.c_str(), &info) != 0 : ::fstat(fd, &info) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (error == ENOENT || error == ENOTDIR) {
      throw Failure("input file " + QuotedPrintable(path) + " does not exist");
    }
    FailOpen(path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    if (S_ISDIR(info.st_mode)) throw Failure(QuotedPrintable(path) + " is a directory, not a file");
    throw Failure(QuotedPrintable(path) + " is " + KindOf(info.st_mode) +
                  ", not a regular file; give the name of a file that holds the data");
  }
  if (fd < 0) FailOpen(path, open_error);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    FailOpen(path, error);
  }
  return NumberStream(path, fd);
}

NumberStream::NumberStream(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}

NumberStream::NumberStream(NumberStream&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      piece_(std::move(other.piece_)),
      pos_(other.pos_),
      bytes_read_(other.bytes_read_),
      line_(other.line_),
      word_line_(other.word_line_),
      at_line_start_(other.at_line_start_),
      at_end_(other.at_end_),
      exhausted_(other.exhausted_),
      separator_(other.separator_),
      field_open_(other.field_open_) {}

NumberStream::~NumberStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool NumberStream::Fill() {
  if (at_end_) return false;
  const size_t held = piece_.size();
  piece_.resize(held + kPiece);
  ssize_t got = 0;
  do {
    got = ::read(fd_, piece_.data() + held, kPiece);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int error = errno;
    piece_.resize(held);
    throw Failure("cannot read input file " + QuotedPrintable(name_) + ": " + std::strerror(error));
  }
  piece_.resize(held + static_cast<size_t>(got));
  bytes_read_ += got;
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  if (bytes_read_ > kMaxInputBytes) {
    throw Failure("input file " + QuotedPrintable(name_) +
                  " is longer than 1 GiB, the most read of an input" + " (stopped in line " +
                  std::to_string(line_) + ")");
  }
  return true;
}

int NumberStream::Get() {
  if (pos_ == piece_.size()) {
    piece_.clear();
    pos_ = 0;
    if (!Fill()) return -1;
  }
  // The cast keeps a 0xFF byte apart from the -1 that marks the end.
  return static_cast<unsigned char>(piece_[pos_++]);
}

// At the end of the file without a '\n', line_ and at_line_start_ stay as they are.
void NumberStream::SkipRestOfLine() {
  for (int c = Get(); c >= 0; c = Get()) {
    if (c == '\n') {
      ++line_;
      at_line_start_ = true;
      return;
    }
  }
}

// Leaves pos_ alone, so the same lines are still there for SkipLines or Next. Fewer than count
// lines come back when the file ends or a line exceeds max_length.
std::vector<std::string> NumberStream::PeekLines(int32_t count, size_t max_length) {
  std::vector<std::string> lines;
  size_t start = pos_;
  while (static_cast<int32_t>(lines.size()) < count) {
    const size_t newline = piece_.find('\n', start);
    const size_t end = newline == std::string::npos ? piece_.size() : newline;
    if (end - start > max_length + 1) break;  // too long, even with a '\r'
    if (newline == std::string::npos) {
      // The line may continue in the new piece, so it is searched again from its start.
      if (Fill()) continue;
      if (start == piece_.size()) break;  // no final line without a line end
    }
    std::string line = piece_.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > max_length) break;
    lines.push_back(std::move(line));
    // After a final line without '\n' this lies one past the buffer's end; end - start then wraps
    // to a huge value and the length check stops the loop.
    start = end + 1;
  }
  return lines;
}

void NumberStream::SkipLines(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // Makes a later Where() name the line skipped last.
    word_line_ = line_;
    SkipRestOfLine();
  }
}

void NumberStream::SeparateFieldsBy(char separator) {
  separator_ = separator;
  field_open_ = true;
}

bool NumberStream::IsEndOfWord(int c) const {
  return IsWordEnd(c) || (separator_ != 0 && c == static_cast<unsigned char>(separator_));
}

void NumberStream::TakeSeparator() {
  word_line_ = line_;
  if (field_open_) Fail(std::string("an empty field before a '") + separator_ + "'");
  field_open_ = true;
}

void NumberStream::StartField(std::string_view what) {
  if (separator_ == 0 || field_open_) {
    field_open_ = false;
    return;
  }
  word_line_ = line_;
  Fail("two " + std::string(what) + "s not separated by '" + separator_ + "'");
}

bool NumberStream::ReadShortWord(double& value) {
  const char* const held = piece_.data();
  const char* const most = held + std::min(piece_.size(), pos_ + kMaxNumberWord + 1);
  const char* first = held + pos_;
  if (first != most && *first == '+') ++first;
  // A word of this length takes a Fortran exponent (ParseDecimal).
  const char* end = ReadShortDecimal(first, most, true, value);
  if (end == nullptr || end == most || !kEndsWord[static_cast<unsigned char>(*end)]) return false;
  pos_ = static_cast<size_t>(end - held);
  return true;
}

bool NumberStream::Next(double& value, std::string_view what) {
  for (;;) {
    if (pos_ == piece_.size()) {
      piece_.clear();
      pos_ = 0;
      if (!Fill()) {
        exhausted_ = true;
        return false;
      }
    }
    const char c = piece_[pos_];
    if (c == '\n') {
      ++line_;
      at_line_start_ = true;
      field_open_ = true;
    } else if (separator_ != 0 && c == separator_) {
      TakeSeparator();
    } else if (c == '#' && at_line_start_) {
      SkipRestOfLine();
      continue;
    } else if (!IsBlank(c)) {
      break;
    }
    ++pos_;
  }
  at_line_start_ = false;
  StartField(what);
  word_line_ = line_;
  // A word that ends inside the piece is read in place; one that runs to
  // the piece's end is gathered across pieces.
  const char* const held = piece_.data();
  if (separator_ == 0 && ReadShortWord(value)) return true;
  size_t end = pos_;
  const size_t most = std::min(piece_.size(), pos_ + kMaxNumberWord + 1);
  if (separator_ == 0) {
    while (end < most && !kEndsWord[static_cast<unsigned char>(held[end])]) ++end;
  } else {
    while (end < most && !IsEndOfWord(held[end])) ++end;
  }
  std::string gathered;
  std::string_view word;
  if (end < piece_.size() && end - pos_ <= kMaxNumberWord) {
    word = std::string_view(piece_).substr(pos_, end - pos_);
    pos_ = end;
  } else {
    for (int c = Get(); c >= 0 && !IsEndOfWord(c); c = Get()) {
      if (gathered.size() == kMaxNumberWord) {
        Fail("unreadable " + std::string(what) + " '" + Printable(gathered) + "...'");
      }
      gathered += static_cast<char>(c);
    }
    if (pos_ > 0 && IsEndOfWord(piece_[pos_ - 1])) --pos_;  // the end is the next word's business
    word = gathered;
  }
  const std::optional<double> number = ParseDecimal(word);
  if (!number) Fail("unreadable " + std::string(what) + " '" + Printable(word) + "'");
  value = *number;
  return true;
}

std::string NumberStream::Where() const {
  if (exhausted_) {
    if (bytes_read_ == 0) return "in " + name_ + ", which is empty";
    // After a final '\n' line_ is already one too high: with line_ at 3 the last line was 2.
    const bool ends_line = at_line_start_ && line_ > 1;
    return "after line " + std::to_string(ends_line ? line_ - 1 : line_) + " of " + name_;
  }
  return "in line " + std::to_string(word_line_) + " of " + name_;
}

void NumberStream::Fail(std::string_view what) const {
  throw Failure(std::string(what) + " " + Where(), {name_, exhausted_ ? 0 : word_line_, ""});
}

}  // namespace rvtmatch
