// LineReader: the whole file is read at once and handed out line by line;
// every diagnostic names the file and the line.
#include "textio/lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "common/error.h"

namespace rvtmatch {

struct LineReader::Impl {
  std::string name;
  std::string data;
  size_t pos = 0;
  int64_t line_number = 0;
  bool at_end = false;
};

namespace {

// A NUL inside a name is shown as \0: printed raw it would cut the message.
std::string Quoted(const std::string& path) {
  std::string shown = "'";
  for (char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return shown + "'";
}

[[noreturn]] void FailOpen(const std::string& path, int error) {
  throw Failure("cannot open input file " + Quoted(path) + ": " + std::strerror(error));
}

// Reads everything from fd; closes it.
std::string ReadAll(int fd, const std::string& path, off_t size_hint) {
  std::string data;
  data.resize(static_cast<size_t>(size_hint > 0 ? size_hint : 0) + 1);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    const ssize_t got = ::read(fd, data.data() + used, data.size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw Failure("cannot read input file " + Quoted(path) + ": " + std::strerror(error));
    }
    used += static_cast<size_t>(got);
  }
  ::close(fd);
  data.resize(used);
  return data;
}

}  // namespace

LineReader LineReader::Open(const std::string& path) {
  // The system would take the name only up to its first NUL and open
  // another file than the one named.
  if (path.find('\0') != std::string::npos) {
    throw Failure("input file name " + Quoted(path) + " holds a NUL character");
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      throw Failure("input file " + Quoted(path) + " does not exist");
    }
    FailOpen(path, error);
  }
  if (S_ISDIR(info.st_mode)) throw Failure(Quoted(path) + " is a directory, not a file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FailOpen(path, errno);
  return FromText(path, ReadAll(fd, path, info.st_size));
}

LineReader LineReader::FromText(std::string name, std::string text) {
  auto impl = std::make_unique<Impl>();
  impl->name = std::move(name);
  impl->data = std::move(text);
  return LineReader(std::move(impl));
}

LineReader::LineReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LineReader::LineReader(LineReader&&) noexcept = default;
LineReader& LineReader::operator=(LineReader&&) noexcept = default;
LineReader::~LineReader() = default;

bool LineReader::NextLine(std::string& line) {
  Impl& r = *impl_;
  if (r.pos >= r.data.size()) {
    r.at_end = true;
    return false;
  }
  const char* begin = r.data.data() + r.pos;
  const size_t left = r.data.size() - r.pos;
  const void* newline = std::memchr(begin, '\n', left);
  size_t length = newline ? static_cast<size_t>(static_cast<const char*>(newline) - begin) : left;
  r.pos += newline ? length + 1 : length;
  if (length > 0 && begin[length - 1] == '\r') --length;
  line.assign(begin, length);
  ++r.line_number;
  return true;
}

int64_t LineReader::line_number() const { return impl_->line_number; }
const std::string& LineReader::name() const { return impl_->name; }
bool LineReader::at_end() const { return impl_->at_end; }

std::string LineReader::Where() const {
  const Impl& r = *impl_;
  const std::string n = std::to_string(r.line_number);
  if (r.at_end) {
    return r.line_number == 0 ? "in " + r.name + ", which is empty"
                              : "after line " + n + " of " + r.name;
  }
  if (r.line_number == 0) return "before the first line of " + r.name;
  return "in line " + n + " of " + r.name;
}

void LineReader::Fail(std::string_view what) const { Fail(what, {}); }

void LineReader::Fail(std::string_view what, std::string_view context) const {
  std::string message(what);
  message += ' ';
  message += Where();
  if (!context.empty()) {
    message += " (";
    message += context;
    message += ')';
  }
  throw Failure(message);
}

}  // namespace rvtmatch
