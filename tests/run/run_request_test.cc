#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/run_helpers.h"
#include "run/program.h"
#include "run/sequence.h"

namespace rvtmatch {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

// What one request gave, and what reached the console.
struct Made {
  RunOutcome outcome;
  std::string out, err;
};

// The bundled example with --summary and --csv, asked for in `dir` by the
// console or by a caller that takes what the run gives.
Made RequestIn(const std::filesystem::path& dir, bool for_caller) {
  testing::CopyScenario(testing::TestScenario("example"), dir);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  RunRequest request;
  request.files = {"deck.dat", "report.txt", "freq.dat"};
  request.catalogue_dirs = {testing::TestSeedCatalogue().string()};
  request.choices.summary = true;
  request.choices.csv = true;
  request.for_caller = for_caller;
  Made made;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  RunRequested(request, made.outcome);
  made.out = ::testing::internal::GetCapturedStdout();
  made.err = ::testing::internal::GetCapturedStderr();
  std::filesystem::current_path(back);
  return made;
}

TEST(RunRequested, ACallerGetsWhatTheConsoleShowsWithNothingPrintedAndTheSameFiles) {
  ScratchDir console_dir("request-console"), caller_dir("request-caller");
  const Made console = RequestIn(console_dir.path(), false);
  const Made caller = RequestIn(caller_dir.path(), true);

  ASSERT_FALSE(console.outcome.results.warnings.empty()) << "the example must warn";
  EXPECT_EQ(console.out, console.outcome.summary);
  EXPECT_EQ(console.out.rfind("Summary of the run: ", 0), 0u) << console.out;
  for (const std::string& w : console.outcome.results.warnings) {
    EXPECT_NE(console.err.find(w), std::string::npos) << w;
  }

  EXPECT_EQ(caller.out, "");
  EXPECT_EQ(caller.err, "");
  EXPECT_EQ(caller.outcome.summary, console.outcome.summary);
  EXPECT_EQ(caller.outcome.results.warnings, console.outcome.results.warnings);
  ASSERT_EQ(caller.outcome.results.files, console.outcome.results.files);
  for (const std::string& name : caller.outcome.results.files) {
    EXPECT_EQ(ReadFile(caller_dir.path() / name), ReadFile(console_dir.path() / name)) << name;
  }
}

}  // namespace
}  // namespace rvtmatch
