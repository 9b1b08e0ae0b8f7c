// The run's one failure path. Whatever stops a run (a missing or existing
// file, an unreadable number, an early end of file, a limit exceeded, a value
// that makes the computation undefined) is thrown as a Failure where it is
// found, and main() prints its message and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

namespace rvtmatch {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// A command line that the deck makes meaningless (an acceptance check asked
// of a run that writes no record to judge): the run stops as for a Failure,
// with the exit status of a wrong command line.
class UsageError : public Failure {
 public:
  explicit UsageError(const std::string& message) : Failure(message) {}
};

}  // namespace rvtmatch
