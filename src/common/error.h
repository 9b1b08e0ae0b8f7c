// The one failure path. Whatever stops a run or a command (a missing file,
// an unreadable number, a limit exceeded, a value that makes the computation
// undefined) is thrown as a Failure where it is found: the message shown and
// its place (file, line, record). A caller that knows more adds it with
// AddContext and rethrows the same object (`throw;`), so that a subclass keeps
// its type. Each entry point catches once, prints the message and exits.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace rvtmatch {

// Where a failure was found, as far as known: empty, or line 0, if not.
struct FailurePlace {
  std::string file;
  int64_t line = 0;
  std::string record;  // "deck record 5", ...
};

class Failure : public std::exception {
 public:
  explicit Failure(std::string message, FailurePlace place = {})
      : message_(std::move(message)), place_(std::move(place)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const FailurePlace& place() const { return place_; }

  // The message becomes before + message + after; each field of the place
  // the thrower left empty takes the caller's.
  void AddContext(std::string_view before, std::string_view after, const FailurePlace& place = {}) {
    message_ = std::string(before) + message_ + std::string(after);
    if (place_.file.empty()) place_.file = place.file;
    if (place_.line == 0) place_.line = place.line;
    if (place_.record.empty()) place_.record = place.record;
  }

 private:
  std::string message_;
  FailurePlace place_;
};

// A Failure whose cause is an argument of a call outside what the computation
// is defined for (a time step that is not positive, no damping, a period
// range the wrong way round), found before any input is read, or an option
// that the deck makes meaningless (an acceptance check of a run that writes
// no record to judge). The command line reports it as a wrong command line,
// the Python module as ValueError.
class ArgumentError : public Failure {
 public:
  using Failure::Failure;
};

// A command line that a command cannot read (an unknown option, a value of
// the wrong kind, a missing name): the command prints the message and then
// its usage, and exits with the status of a wrong command line.
class UsageError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

// Memory exhaustion (std::bad_alloc) as a failure, the one wording of it:
// "not enough memory", then what needed it ("for the run of ...") if given.
inline Failure OutOfMemory(std::string_view purpose) {
  return Failure("not enough memory" + std::string(purpose.empty() ? "" : " ") +
                 std::string(purpose));
}

}  // namespace rvtmatch
