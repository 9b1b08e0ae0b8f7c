// The program's own digits, pinned: whole runs (the bundled example, the
// standard scenario, one run for each main branch of the deck, and runs with
// the options that treat the records and write the further files) must write
// exactly the files kept in tests/data/golden-runs, byte for byte, print the
// same on the console and end with the same exit status. A change of the
// order of one operation in a kernel rewrites digits somewhere in these files;
// the message names the first differing file, line and column. The golden
// files are rewritten only by tools/update-golden.sh, which says when that is
// right.
//
// Each run folder holds the run's inputs, `options` when the run is made with
// command-line options (their words, in order), and expected/: every file
// written, and .status, .stdout and .stderr (the exit status and the console).
// The run is made in a fresh folder holding those inputs and the committed
// copy of the built-in seed catalogue (tests/data/seeds), so that the report
// names a built-in seed without a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compare.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;

fs::path GoldenRunsDir() { return TestDataDir() / "golden-runs"; }

// Every regular file of a folder by name, with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

// The name of the file of a run folder that holds the run's options; it is
// not an input of the run.
constexpr const char* kOptionsFile = "options";

void CopyRegularFiles(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file() && entry.path().filename() != kOptionsFile) {
      fs::copy_file(entry.path(), to / entry.path().filename());
    }
  }
}

// The exit status and the console of a run against the golden .status,
// .stdout and .stderr, which are then taken out of the files to compare.
void ExpectSameConsole(const RunResult& r, std::map<std::string, std::string>& expected) {
  for (const char* name : {".status", ".stdout", ".stderr"}) {
    ASSERT_EQ(expected.count(name), 1u) << "no golden " << name << ": run tools/update-golden.sh";
  }
  EXPECT_EQ(std::to_string(r.status) + "\n", expected[".status"]) << r.err;
  EXPECT_TRUE(r.out == expected[".stdout"]) << "standard output differs from the golden one at "
                                            << FirstDifference(r.out, expected[".stdout"]);
  EXPECT_TRUE(r.err == expected[".stderr"]) << "standard error differs from the golden one at "
                                            << FirstDifference(r.err, expected[".stderr"]);
  for (const char* name : {".status", ".stdout", ".stderr"}) expected.erase(name);
}

std::vector<std::string> GoldenRunNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(GoldenRunsDir())) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, WritesEveryFileByteForByte) {
  const fs::path golden = GoldenRunsDir() / GetParam();
  ScratchDir dir("golden-" + GetParam());
  CopyRegularFiles(golden, dir.path());
  CopyRegularFiles(TestSeedCatalogue(), dir.path());
  const std::map<std::string, std::string> inputs = FilesOf(dir.path());

  std::vector<std::string> args = OptionsInFile(golden / kOptionsFile);
  for (const char* name : {"deck.dat", "report.txt", "freq.dat"}) args.push_back(name);
  const RunResult r = RunProgram(dir.path(), args);
  std::map<std::string, std::string> expected = FilesOf(golden / "expected");
  ExpectSameConsole(r, expected);
  if (::testing::Test::HasFatalFailure()) return;

  std::map<std::string, std::string> written = FilesOf(dir.path());
  for (const auto& [name, bytes] : inputs) written.erase(name);
  for (const auto& [name, bytes] : expected) {
    const auto it = written.find(name);
    if (it == written.end()) {
      ADD_FAILURE() << name << " was not written";
    } else if (it->second != bytes) {
      ADD_FAILURE() << name << " differs from the golden file at "
                    << FirstDifference(it->second, bytes);
    }
  }
  for (const auto& [name, bytes] : written) {
    EXPECT_EQ(expected.count(name), 1u) << name << " is written but has no golden file";
  }
}

INSTANTIATE_TEST_SUITE_P(GoldenRuns, GoldenRun, ::testing::ValuesIn(GoldenRunNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace rvtmatch::testing
