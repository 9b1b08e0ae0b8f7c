// OutputFile: exclusive creation, a large write buffer, and write errors
// turned into Failure where they happen.
#include "textio/outfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "common/error.h"

namespace rvtmatch {
namespace {

// Report and data files are written in blocks of 64 KiB: few enough system
// calls, and small enough that the memory allocator keeps one buffer in its
// heap and hands it to the next file instead of mapping fresh pages for each.
constexpr size_t kBufferSize = size_t{64} << 10;

// A NUL inside a name is shown as \0: printed raw it would cut the message.
std::string Quoted(const std::string& path) {
  std::string shown = "'";
  for (char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return shown + "'";
}

}  // namespace

OutputFile OutputFile::CreateNew(const std::string& path, Existing existing) {
  // The system would take the name only up to its first NUL and create
  // another file than the one named.
  if (path.find('\0') != std::string::npos) {
    throw Failure("output file name " + Quoted(path) + " holds a NUL character");
  }
  // The name is removed rather than the file truncated: another name linked
  // to the same file keeps its contents.
  if (existing == Existing::kReplace && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw Failure("cannot replace output file " + Quoted(path) + ": " + std::strerror(errno));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) throw Failure("output file " + Quoted(path) + " already exists");
    throw Failure("cannot create output file " + Quoted(path) + ": " + std::strerror(error));
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    throw Failure("cannot create output file " + Quoted(path) + ": " + std::strerror(error));
  }
  OutputFile out;
  out.buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);  // stdio fills it
  std::setvbuf(file, out.buffer_.get(), _IOFBF, kBufferSize);
  out.file_ = file;
  out.owned_ = true;
  out.path_ = path;
  return out;
}

OutputFile OutputFile::Console(std::FILE* stream) {
  OutputFile out;
  out.file_ = stream;
  out.owned_ = false;
  out.path_ = stream == stderr ? "standard error" : "standard output";
  return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      owned_(std::exchange(other.owned_, false)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    file_ = std::exchange(other.file_, nullptr);
    owned_ = std::exchange(other.owned_, false);
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

OutputFile::~OutputFile() { CloseQuietly(); }

void OutputFile::Write(const Format& format, std::span<const Value> values) {
  line_.clear();
  AppendStatement(line_, format, values);
  WriteText(line_);
}

void OutputFile::Write(const Format& format, std::initializer_list<Value> values) {
  Write(format, std::span<const Value>(values.begin(), values.size()));
}

void OutputFile::WriteText(std::string_view text) {
  if (file_ == nullptr) throw Failure("write to a closed output file " + Quoted(path_));
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) FailWrite();
  // The console shows each statement at once: a prompt must be on screen
  // before the answer is read.
  if (!owned_) Flush();
}

void OutputFile::Flush() {
  if (file_ != nullptr && std::fflush(file_) != 0) FailWrite();
}

void OutputFile::Close() {
  if (file_ == nullptr) return;
  std::FILE* file = std::exchange(file_, nullptr);
  const bool owned = std::exchange(owned_, false);
  const bool failed = owned ? std::fclose(file) != 0 : std::fflush(file) != 0;
  const int error = errno;
  buffer_.reset();
  if (failed) {
    throw Failure("cannot write output file " + Quoted(path_) + ": " + std::strerror(error));
  }
}

void OutputFile::CloseQuietly() noexcept {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; an explicit Close() does.
  }
}

void OutputFile::FailWrite() const {
  throw Failure("cannot write output file " + Quoted(path_) + ": " + std::strerror(errno));
}

}  // namespace rvtmatch
