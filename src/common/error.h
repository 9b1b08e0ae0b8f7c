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

}  // namespace rvtmatch
