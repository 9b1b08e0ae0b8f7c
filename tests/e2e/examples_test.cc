// Every example scenario of examples/ runs as its README line says: from a
// copy of its folder, without a warning, writing exactly the report and the
// data files its keys ask for, and the files of the options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;

struct Example {
  const char* folder;                // under examples/; "." for the bundled example
  std::vector<std::string> outputs;  // besides the inputs of the folder
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.folder; }

std::vector<Example> Examples() {
  return {
      {".",
       {"EX65.R03", "EX65.S06", "EX65.A06", "EX65.V06", "EX65.D06", "EX65.spectra.csv",
        "EX65.histories.csv", "EX65.svg"}},
      {"rock-sa",
       {"ROCK70.R03", "ROCK70.S06", "ROCK70.A06", "ROCK70.V06", "ROCK70.D06", "ROCK70.spectra.csv",
        "ROCK70.histories.csv", "ROCK70.svg"}},
      {"soil-layer",
       {"SOIL60.R04", "SOIL60.S10", "SOIL60.A10", "SOIL60.V10", "SOIL60.D10", "SOIL60.spectra.csv",
        "SOIL60.histories.csv", "SOIL60.svg"}},
      {"amplification-sv",
       {"AMP55.R04", "AMP55.S10", "AMP55.A10", "AMP55.V10", "AMP55.D10", "AMP55.spectra.csv",
        "AMP55.histories.csv", "AMP55.svg"}},
      {"peer-seed",
       {"PEER55.R03", "PEER55.S06", "PEER55.A06", "PEER55.V06", "PEER55.D06", "PEER55.spectra.csv",
        "PEER55.histories.csv", "PEER55.svg"}},
      {"no-synthesis", {"RVT75.R00", "RVT75.spectra.csv", "RVT75.svg"}},
  };
}

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) names.insert(e.path().filename().string());
  }
  return names;
}

class ExampleScenario : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleScenario, RunsWithoutWarningAndWritesTheFilesItsKeysAskFor) {
  const Example& e = GetParam();
  const fs::path source = SourceDir() / "examples" / e.folder;
  ScratchDir dir(std::string("example-") + (e.folder[0] == '.' ? "bundled" : e.folder));
  std::set<std::string> expected;
  for (const std::string& name : FilesIn(source)) {
    if (name == "README.md") continue;
    fs::copy_file(source / name, dir.path() / name);
    expected.insert(name);
  }
  ASSERT_TRUE(expected.count("deck.dat") && expected.count("freq.dat")) << source;
  const RunResult r = RunProgram(
      dir.path(), {"--csv", "--plot", "--summary", "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The warnings an example may earn: its record, integrated from rest,
  // drifts (the periodic synthesis), which --baseline corrects; and the
  // default run's record may leave 0.8 to 1.5 of the target between or
  // beyond its listed oscillators, which --preserve-seed addresses.
  const std::string err = WithoutDenseMatchWarning(r.err);
  const bool only_drift =
      err.find("--baseline writes records that start and end at rest\n") == err.size() - 53 &&
      err.find('\n') == err.size() - 1;
  EXPECT_TRUE(err.empty() || only_drift) << "an example runs without another warning: " << r.err;
  EXPECT_THAT(r.out, HasSubstr("Summary of the run: "));
  expected.insert("report.txt");
  expected.insert(e.outputs.begin(), e.outputs.end());
  EXPECT_EQ(FilesIn(dir.path()), expected);
  EXPECT_THAT(ReadFile(dir.path() / "report.txt"),
              EndsWith("***   E N D   O F   P R O G R A M   ***\n\n\n\n\n"));
}

INSTANTIATE_TEST_SUITE_P(AllExamples, ExampleScenario, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string name =
                               info.param.folder[0] == '.' ? "bundled" : info.param.folder;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ExampleFolders, EachHasAnEntryHereAndALineInTheReadme) {
  const fs::path examples = SourceDir() / "examples";
  const std::string readme = ReadFile(examples / "README.md");
  std::set<std::string> tested;
  for (const Example& e : Examples()) tested.insert(e.folder);
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    // python/ holds scripts for the Python module, run by its own tests.
    EXPECT_TRUE(tested.count(folder) || folder == "python") << folder << " is not run by this test";
    EXPECT_THAT(readme, HasSubstr("| `" + folder + "/` |")) << folder;
  }
}

}  // namespace
}  // namespace rvtmatch::testing
