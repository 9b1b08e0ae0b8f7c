// The console dialogue and the command line. Bad inputs and the messages
// they give are tabled in bad_inputs_test.cc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// With the fifth key at zero no seed records follow, so the deck is complete at record 6.
const char* kDeckK5Zero =
    "M6.0 TEST SCENARIO\n"
    "T1\n"
    "100.0 2.7 18.0 10.0 3.5\n"
    "150.0 1.0 0.6 6.0\n"
    "5.0 15.0 4 0.03\n"
    "0 0 0 0 0 3\n";

// An empty argument list starts the dialogue, and the third argument of RunProgram supplies the
// answers, one to a line.
TEST(ConsoleDialogue, PromptsForTheThreeNamesAndUsesEachAnswerWhole) {
  ScratchDir dir("console");
  WriteFile(dir.path() / "deck.dat", kDeckK5Zero);
  WriteFile(dir.path() / "a-frequency-list-name.dat", kFourFrequencies);
  const RunResult r = RunProgram(
      dir.path(), {}, "deck.dat\n  report-with-a-long-name.txt  \na-frequency-list-name.dat\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole of standard output is compared, so the run may print nothing there besides the three
  // prompts.
  EXPECT_EQ(
      r.out,
      "\n\n INPUT  DATA FILE NAME = \n\n OUTPUT DATA FILE NAME = \n\n INPUT FREQUENCY DATA FILE "
      "NAME = ");
  // The second answer was typed with blanks around it; the file must exist under the bare name,
  // uncut.
  EXPECT_TRUE(fs::exists(dir.path() / "report-with-a-long-name.txt"));
  // The closing banner shows that the report was written to its end.
  EXPECT_THAT(ReadFile(dir.path() / "report-with-a-long-name.txt"),
              HasSubstr("***   E N D   O F   P R O G R A M   ***"));
}

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
  ScratchDir dir("help");
  const RunResult help = RunProgram(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: rvtmatch"));
  const RunResult version = RunProgram(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the major number is fixed, so a minor release does not break the test.
  EXPECT_THAT(version.out, HasSubstr("rvtmatch 1."));
}

}  // namespace
}  // namespace rvtmatch::testing
