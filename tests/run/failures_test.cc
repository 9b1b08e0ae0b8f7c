// The console dialogue and the command line. Bad inputs and the messages
// they give are tabled in bad_inputs_test.cc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "common/error.h"
#include "output/summary_results.h"
#include "run/program.h"
#include "run_helpers.h"
#include "textio/outfile.h"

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

// A sample that is not finite stops the option's tables as what it is, a
// NonFiniteOutput, with the files already made named after its message.
TEST(WriteOptionOutputs, ANonFiniteSampleStopsTheTablesKeepingItsKindAndNamingTheFilesMade) {
  ScratchDir dir("option_outputs_nonfinite");
  const fs::path was = fs::current_path();
  fs::current_path(dir.path());
  RunResults r;
  r.base = "T";
  r.DT = 0.01f;
  r.acc = {0.1f, std::numeric_limits<float>::infinity()};
  RunRequest request;
  request.files = RunFiles{"deck.dat", "report.txt", "freq.dat"};
  request.choices.csv = true;
  std::string caught = "no failure";
  try {
    WriteOptionOutputs(request, r);
  } catch (const NonFiniteOutput& e) {
    caught = e.what();
  } catch (const Failure& e) {
    caught = std::string("a plain Failure: ") + e.what();
  }
  fs::current_path(was);
  EXPECT_THAT(caught, ::testing::StartsWith("a number that is not finite was to be written to "));
  EXPECT_THAT(caught, ::testing::EndsWith("; files created before the failure: T.spectra.csv; "
                                          "remove them or rerun with --overwrite"));
}

}  // namespace
}  // namespace rvtmatch::testing
