#include "common/error.h"

#include <gtest/gtest.h>

#include <string>

namespace rvtmatch {
namespace {

// A failure thrown with what its thrower knew and rethrown by a caller that
// adds its own context, as the run's stages do.
template <typename Thrown>
void ThrowAndAddContext(const FailurePlace& thrower, const FailurePlace& caller) {
  try {
    throw Thrown("unreadable number", thrower);
  } catch (Failure& e) {
    e.AddContext("the seed: ", "; files left behind: report.txt", caller);
    throw;
  }
}

TEST(Failure, ContextAddedOnTheWayUpKeepsTheSubclassAndWrapsTheMessage) {
  try {
    ThrowAndAddContext<UsageError>({}, {});
    FAIL() << "no failure";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "the seed: unreadable number; files left behind: report.txt");
  } catch (const Failure&) {
    FAIL() << "the usage error lost its type on the way up";
  }
}

TEST(Failure, ThePlaceKeepsWhatTheThrowerKnewAndTakesTheRestFromTheCaller) {
  struct Case {
    FailurePlace thrower, caller, expected;
  };
  const Case cases[] = {
      {{"seed.at2", 12, ""},
       {"deck.dat", 10, "deck record 10"},
       {"seed.at2", 12, "deck record 10"}},
      {{"", 0, ""}, {"deck.dat", 11, "deck record 11"}, {"deck.dat", 11, "deck record 11"}},
      {{"freq.dat", 4, "entry 4"}, {"deck.dat", 2, "deck record 2"}, {"freq.dat", 4, "entry 4"}},
      {{"", 7, ""}, {"deck.dat", 0, ""}, {"deck.dat", 7, ""}},
  };
  for (const Case& c : cases) {
    try {
      ThrowAndAddContext<Failure>(c.thrower, c.caller);
    } catch (const Failure& e) {
      EXPECT_EQ(e.place().file, c.expected.file);
      EXPECT_EQ(e.place().line, c.expected.line) << c.expected.file;
      EXPECT_EQ(e.place().record, c.expected.record) << c.expected.file;
    }
  }
}

TEST(Failure, AUsageErrorIsAnArgumentErrorAndBothAreFailures) {
  EXPECT_THROW(throw UsageError("unknown option '--x'"), ArgumentError);
  EXPECT_THROW(throw ArgumentError("dt must be positive"), Failure);
  try {
    throw ArgumentError("dt must be positive");
  } catch (const UsageError&) {
    FAIL() << "an argument outside the definition is not a wrong command line";
  } catch (const ArgumentError&) {
  }
}

TEST(OutOfMemory, SaysWhatNeededTheMemoryWhenGiven) {
  struct Case {
    const char* purpose;
    const char* message;
  };
  const Case cases[] = {
      {"for the run of the deck 'deck.dat'",
       "not enough memory for the run of the deck 'deck.dat'"},
      {"to read line 3 of seed.at2", "not enough memory to read line 3 of seed.at2"},
      {"", "not enough memory"},
  };
  for (const Case& c : cases) EXPECT_STREQ(OutOfMemory(c.purpose).what(), c.message);
}

}  // namespace
}  // namespace rvtmatch
