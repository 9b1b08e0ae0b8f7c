// LineReader: a file is read in blocks as its lines are asked for, so that
// a reader that stops early (a seed of which only the first samples are
// used) never holds more than a block and one line; every diagnostic names
// the file and the line.
#include "textio/lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "common/error.h"
#include "textio/printable.h"

namespace rvtmatch {

struct LineReader::Impl {
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }
  std::string name;
  std::string data;  // data[pos, data.size()) not handed out yet
  size_t pos = 0;
  int fd = -1;  // -1: text held in memory, or the file's end was read
  int64_t line_number = 0;
  bool at_end = false;
};

namespace {

constexpr size_t kBlockSize = size_t{64} << 10;

[[noreturn]] void FailOpen(const std::string& path, int error) {
  throw Failure("cannot open input file " + Quoted(path) + ": " + std::strerror(error),
                {path, 0, ""});
}

// Appends the next block of the file to r.data; at the end of the file the
// descriptor is closed. The part already handed out is dropped first.
void ReadBlock(LineReader::Impl& r) {
  r.data.erase(0, r.pos);
  r.pos = 0;
  const size_t used = r.data.size();
  r.data.resize(used + kBlockSize);
  for (;;) {
    const ssize_t got = ::read(r.fd, r.data.data() + used, kBlockSize);
    if (got >= 0) {
      r.data.resize(used + static_cast<size_t>(got));
      if (got == 0) {
        ::close(std::exchange(r.fd, -1));
      }
      return;
    }
    if (errno == EINTR) continue;
    const int error = errno;
    r.data.resize(used);
    throw Failure("cannot read input file " + Quoted(r.name) + ": " + std::strerror(error) +
                      " (after line " + std::to_string(r.line_number) + ")",
                  {r.name, r.line_number, ""});
  }
}

[[noreturn]] void FailLongLine(LineReader::Impl& r) {
  ++r.line_number;
  throw Failure("a line longer than " + std::to_string(kMaxLineLength) + " characters in line " +
                    std::to_string(r.line_number) + " of " + r.name,
                {r.name, r.line_number, ""});
}

// Position of the end of the next line in r.data (its '\n', or the data's
// end once the file has been read to its end), reading blocks as needed.
size_t FindLineEnd(LineReader::Impl& r) {
  size_t searched = r.pos;
  for (;;) {
    const void* newline = std::memchr(r.data.data() + searched, '\n', r.data.size() - searched);
    if (newline != nullptr)
      return static_cast<size_t>(static_cast<const char*>(newline) - r.data.data());
    if (r.fd < 0) return r.data.size();
    if (r.data.size() - r.pos > kMaxLineLength) FailLongLine(r);
    searched = r.data.size() - r.pos;
    ReadBlock(r);
  }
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
  // A FIFO is opened without waiting for a writer, then read as a pipe: one
  // that nobody writes reads as empty (a message, not a run that hangs in
  // its open), one that is being written reads as far as it is used.
  const bool fifo = S_ISFIFO(info.st_mode);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd < 0) FailOpen(path, errno);
  if (fifo && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    FailOpen(path, error);
  }
  auto impl = std::make_unique<Impl>();
  impl->name = path;
  impl->fd = fd;
  return LineReader(std::move(impl));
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
  try {
    if (r.pos >= r.data.size() && r.fd >= 0) ReadBlock(r);
    if (r.pos >= r.data.size()) {
      r.at_end = true;
      return false;
    }
    const size_t end = FindLineEnd(r);
    size_t length = end - r.pos;
    if (length > kMaxLineLength) FailLongLine(r);
    const char* begin = r.data.data() + r.pos;
    r.pos = end < r.data.size() ? end + 1 : end;
    if (length > 0 && begin[length - 1] == '\r') --length;
    line.assign(begin, length);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("to read line " + std::to_string(r.line_number + 1) + " of " + r.name);
  }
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
  throw Failure(message,
                {impl_->name, impl_->at_end ? 0 : impl_->line_number, std::string(context)});
}

}  // namespace rvtmatch
