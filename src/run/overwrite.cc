#include "run/overwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "common/error.h"
#include "textio/outfile.h"

namespace rvtmatch {

void RefuseToReplaceInput(const std::string& output, std::span<const RunInput> inputs) {
  namespace fs = std::filesystem;
  if (const char* kind = NonFileKind(output)) {
    throw Failure("--overwrite does not replace '" + output + "': it is " + kind +
                  ", not a file of this run");
  }
  std::error_code ec;
  if (!fs::exists(output, ec)) return;
  for (const RunInput& input : inputs) {
    if (input.path.empty() || !fs::equivalent(output, input.path, ec)) continue;
    throw Failure("--overwrite does not replace '" + output + "': it is " + input.what + " '" +
                  input.path + "'");
  }
}

void RefuseToReplaceNonReport(const std::string& report) {
  struct stat info {};
  if (::lstat(report.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int fd = ::open(report.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // refused at its creation, with the reason
  char head[3] = {};
  ssize_t got = 0;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got <= 0) return;  // empty
  const std::string first(head, static_cast<size_t>(got));
  if (first == "1" || first.starts_with("1\n") || first == "1\r\n") return;
  throw Failure("--overwrite does not replace '" + report +
                "': it does not begin like a report of this program (a first line \"1\")");
}

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

}  // namespace rvtmatch
