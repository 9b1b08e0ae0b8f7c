// The program's own digits, pinned: whole runs without options (the bundled
// example, the standard scenario, and one run for each main branch of the
// deck) must write exactly the files kept in tests/data/golden-runs, byte for
// byte, and end with the same exit status. A change of the order of one
// operation in a kernel rewrites digits somewhere in these files; the message
// names the first differing file, line and column. The golden files are
// rewritten only by tools/update-golden.sh, which says when that is right.
//
// Each run folder holds the run's inputs and expected/. The run is made in a
// fresh folder holding those inputs and the shipped seed catalogue
// (data/seeds), so that the report names a built-in seed without a folder.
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

void CopyRegularFiles(const fs::path& from, const fs::path& to, const std::string& extension = "") {
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension)) {
      fs::copy_file(entry.path(), to / entry.path().filename());
    }
  }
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
  CopyRegularFiles(SourceDir() / "data" / "seeds", dir.path(), ".DAT");
  const std::map<std::string, std::string> inputs = FilesOf(dir.path());

  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  std::map<std::string, std::string> expected = FilesOf(golden / "expected");
  ASSERT_EQ(expected.count(".status"), 1u) << "no golden files: run tools/update-golden.sh";
  EXPECT_EQ(std::to_string(r.status) + "\n", expected[".status"]) << r.err;
  expected.erase(".status");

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
