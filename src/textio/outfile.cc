// OutputFile: a temporary beside the final name, a buffer of its own (what a
// failed write leaves unwritten stays in it, so that a later flush can still
// save it), and write errors turned into Failure where they happen.
#include "textio/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <variant>

#include "textio/fields.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

// Report and data files are handed to the system in blocks of 64 KiB: few
// system calls, and one reused block per file.
constexpr size_t kBufferSize = size_t{64} << 10;

std::string StreamName(std::FILE* stream) {
  return stream == stderr ? "standard error" : "standard output";
}

// Creates a fresh temporary beside path: the name with ".partial-PID-N"
// appended, N counting up past names that a killed run may have left.
// O_EXCL creates it new and follows no link that bears the name.
int CreateTemporary(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = path + ".partial-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temp = stem + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Hands all of data to the system. Returns how much was written; a short
// count leaves the reason in errno.
size_t WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::write(fd, data + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (got == 0) {
      errno = EIO;
      break;
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

bool Missing(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Gives temp the name path unless that name is taken: in one step where the
// file system offers it, else by a second link to the file; a file system
// with neither gets a check and a rename, which a file that appears in
// between could lose.
int NameWithoutReplacing(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return -1;
  if (!Missing(path)) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(temp.c_str(), path.c_str());
}

// Gives temp the name path, replacing only a regular file or a link that
// bears it. Where the file system can swap two names in one step, the swap
// is made and what it brought out is looked at: anything else is swapped
// back, so that nothing put at the name meanwhile is ever replaced.
// Elsewhere the name is looked at just before the rename. Returns 0 when
// named; -1 otherwise, with kind set when something else bears the name.
int NameReplacingFileOnly(const std::string& temp, const std::string& path, const char*& kind) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    kind = NonFileKind(temp);  // what bore the name now bears temp
    if (kind == nullptr) {
      ::unlink(temp.c_str());
      return 0;
    }
    ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    return -1;
  }
  if (errno == ENOENT) {
    // Nothing bears the name: take it without replacing what may appear.
    if (NameWithoutReplacing(temp, path) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  kind = NonFileKind(path);
  if (kind != nullptr) return -1;
  return ::rename(temp.c_str(), path.c_str());
}

bool AllFinite(std::span<const Value> values) {
  for (const Value& v : values) {
    if (const float* x = std::get_if<float>(&v); x != nullptr && !std::isfinite(*x)) return false;
  }
  return true;
}

}  // namespace

const char* NonFileKind(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return nullptr;
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return nullptr;
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "a device";
}

OutputFile OutputFile::CreateNew(const std::string& path, ExistingFile existing,
                                 Unfinished unfinished) {
  // The system would take the name only up to its first NUL and create
  // another file than the one named.
  if (path.find('\0') != std::string::npos) {
    throw Failure("output file name " + Quoted(path) + " holds a NUL character");
  }
  if (existing == ExistingFile::kReplace) {
    if (const char* kind = NonFileKind(path)) {
      throw Failure("output file " + Quoted(path) + " is " + kind + ", which is never replaced");
    }
  }
  if (existing == ExistingFile::kRefuse) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
      throw Failure("output file " + Quoted(path) + " already exists");
    }
    if (errno != ENOENT) {
      throw Failure("cannot create output file " + Quoted(path) + ": " + std::strerror(errno));
    }
  }
  OutputFile out;
  out.fd_ = CreateTemporary(path, out.temp_);
  if (out.fd_ < 0) {
    const int error = errno;
    out.temp_.clear();
    throw Failure("cannot create output file " + Quoted(path) + ": " + std::strerror(error));
  }
  out.path_ = path;
  out.existing_ = existing;
  out.unfinished_ = unfinished;
  out.exceptions_at_creation_ = std::uncaught_exceptions();
  out.buffer_.reserve(kBufferSize);
  return out;
}

OutputFile OutputFile::Console(std::FILE* stream) {
  OutputFile out;
  out.console_ = stream;
  out.path_ = StreamName(stream);
  out.exceptions_at_creation_ = std::uncaught_exceptions();
  return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      console_(std::exchange(other.console_, nullptr)),
      path_(std::move(other.path_)),
      temp_(std::exchange(other.temp_, std::string())),
      existing_(other.existing_),
      unfinished_(other.unfinished_),
      named_(std::exchange(other.named_, false)),
      exceptions_at_creation_(other.exceptions_at_creation_),
      buffer_(std::move(other.buffer_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    KeepQuietly();
    fd_ = std::exchange(other.fd_, -1);
    console_ = std::exchange(other.console_, nullptr);
    path_ = std::move(other.path_);
    temp_ = std::exchange(other.temp_, std::string());
    existing_ = other.existing_;
    unfinished_ = other.unfinished_;
    named_ = std::exchange(other.named_, false);
    exceptions_at_creation_ = other.exceptions_at_creation_;
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

OutputFile::~OutputFile() {
  const bool failing = std::uncaught_exceptions() > exceptions_at_creation_;
  if (failing) {
    EndCut();
  } else {
    KeepQuietly();
  }
}

void OutputFile::Write(const Format& format, std::span<const Value> values) {
  if (!AllFinite(values)) {
    throw NonFiniteOutput((console_ != nullptr ? path_ : "output file " + Quoted(path_)) +
                          " with the format " + format.text());
  }
  line_.clear();
  const uint64_t stars_before = StarFieldCount();
  AppendStatement(line_, format, values);
  // A data file is read back by programs: a number it cannot show is a
  // failure. The report, read by people, shows asterisks, as the echo of
  // an unusual deck value does.
  if (StarFieldCount() != stars_before && unfinished_ == Unfinished::kDiscard &&
      console_ == nullptr) {
    throw FieldOverflow((console_ != nullptr ? path_ : "output file " + Quoted(path_)) +
                        " with the format " + format.text());
  }
  WriteText(line_);
}

void OutputFile::Write(const Format& format, std::initializer_list<Value> values) {
  Write(format, std::span<const Value>(values.begin(), values.size()));
}

void OutputFile::WriteText(std::string_view text) {
  if (console_ != nullptr) {
    if (std::fwrite(text.data(), 1, text.size(), console_) != text.size()) FailWrite(errno);
    // The console shows each statement at once: a prompt must be on screen
    // before the answer is read.
    Flush();
    return;
  }
  if (fd_ < 0) throw Failure("write to a closed output file " + Quoted(path_));
  if (buffer_.size() + text.size() > kBufferSize) FlushBuffer();
  if (text.size() >= kBufferSize) {
    const size_t done = WriteAll(fd_, text.data(), text.size());
    if (done < text.size()) FailWrite(errno);
    return;
  }
  buffer_.append(text);
}

void OutputFile::Flush() {
  if (console_ != nullptr) {
    if (std::fflush(console_) != 0 || std::ferror(console_)) FailWrite(errno);
    return;
  }
  if (fd_ >= 0) FlushBuffer();
}

// What the system did not take stays buffered for a later attempt.
void OutputFile::FlushBuffer() {
  if (buffer_.empty()) return;
  const size_t done = WriteAll(fd_, buffer_.data(), buffer_.size());
  const int error = errno;
  buffer_.erase(0, done);
  if (!buffer_.empty()) FailWrite(error);
}

void OutputFile::CloseDescriptor() {
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) FailWrite(errno);
}

void OutputFile::GiveFinalName() {
  const std::string temp = std::exchange(temp_, std::string());
  const char* kind = nullptr;
  const int done = existing_ == ExistingFile::kReplace ? NameReplacingFileOnly(temp, path_, kind)
                                                       : NameWithoutReplacing(temp, path_);
  if (done == 0) {
    named_ = true;
    return;
  }
  const int error = errno;
  // The temporary is removed when it is this run's file, a regular one; a
  // swap that could not be undone leaves the other thing there, untouched.
  struct stat info {};
  if (::lstat(temp.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(temp.c_str());
  if (kind != nullptr) {
    throw Failure("output file " + Quoted(path_) + " is now " + kind +
                  ", which is never replaced; this run's copy was removed");
  }
  if (error == EEXIST) {
    throw Failure("output file " + Quoted(path_) +
                  " appeared while it was written (another run with the same name?); this run's "
                  "copy was removed");
  }
  throw Failure("cannot name output file " + Quoted(path_) + ": " + std::strerror(error) +
                "; this run's copy was removed");
}

void OutputFile::Close() {
  if (console_ != nullptr) {
    Flush();
    console_ = nullptr;
    return;
  }
  if (fd_ >= 0) {
    FlushBuffer();
    CloseDescriptor();
  }
  if (!temp_.empty()) GiveFinalName();
  buffer_ = std::string();
}

void OutputFile::Discard() noexcept {
  console_ = nullptr;
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) ::unlink(std::exchange(temp_, std::string()).c_str());
  buffer_ = std::string();
}

bool OutputFile::EndCut() noexcept {
  if (console_ != nullptr) {
    console_ = nullptr;
    return false;
  }
  if (unfinished_ == Unfinished::kDiscard) {
    Discard();
    return named_;
  }
  if (fd_ >= 0) {
    try {
      FlushBuffer();
    } catch (...) {
      // What the system did not take is lost; what it took is kept.
    }
    ::close(std::exchange(fd_, -1));
  }
  // A cut report never replaces anything, whatever --overwrite says.
  if (!temp_.empty() && NameWithoutReplacing(temp_, path_) == 0) {
    temp_.clear();
    named_ = true;
  }
  Discard();
  return named_;
}

// Closes and names the file as Close() does; when that fails, the file
// ends as a cut one (EndCut). A destructor cannot report.
void OutputFile::KeepQuietly() noexcept {
  try {
    Close();
    return;
  } catch (...) {
  }
  EndCut();
}

void OutputFile::FailWrite(int error) const {
  const std::string what =
      console_ != nullptr ? "cannot write " + path_ : "cannot write output file " + Quoted(path_);
  throw Failure(what + ": " + std::strerror(error));
}

}  // namespace rvtmatch
