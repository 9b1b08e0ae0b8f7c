// The message of the Failure an action throws, or "no failure" when it
// throws none: lets a test compare what the program would tell the user.
#pragma once

#include <string>

#include "common/error.h"

namespace rvtmatch::testing {

std::string FailureOf(auto&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "no failure";
}

}  // namespace rvtmatch::testing
