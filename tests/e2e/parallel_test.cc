// Many scenarios side by side, as the README shows them: three decks in
// their own folders run two at a time by xargs -P 2. All three complete,
// the failing deck is known by its exit status, and a run shares nothing
// with its neighbours (its files equal those of the same deck run alone).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;

// The first ```sh block of the README section on running many scenarios:
// the test runs the commands the README gives, not a copy of them.
std::string ReadmeBatchCommands() {
  const std::string readme = ReadFile(SourceDir() / "README.md");
  const size_t section = readme.find("## Running many scenarios");
  if (section == std::string::npos) return {};
  const size_t open = readme.find("```sh\n", section);
  if (open == std::string::npos) return {};
  const size_t close = readme.find("```", open + 6);
  if (close == std::string::npos) return {};
  return readme.substr(open + 6, close - open - 6);
}

std::map<std::string, std::string> Outputs(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "console.txt" && name != "status" && name[0] != '.') {
      files[name] = ReadFile(e.path());
    }
  }
  return files;
}

TEST(ManyScenarios, RunSideBySideAndTheFailingDeckIsKnownByItsStatus) {
  const std::string commands = ReadmeBatchCommands();
  ASSERT_NE(commands.find("xargs"), std::string::npos)
      << "README.md lost its xargs block under '## Running many scenarios'";

  ScratchDir root("parallel");
  const fs::path runs = root.path() / "runs";
  CopyScenario(TestScenario("example"), runs / "example");
  CopyScenario(TestDataDir() / "reference" / "k5zero", runs / "rvt-only");
  CopyScenario(TestScenario("example"), runs / "broken");
  std::string deck = ReadFile(runs / "broken" / "deck.dat");
  deck.replace(deck.find("100.0"), 5, "1O0.0");  // a letter O in the stress drop
  WriteFile(runs / "broken" / "deck.dat", deck);

  WriteFile(root.path() / "batch.sh", commands);
  const std::string bin = fs::path(RVTMATCH_BINARY).parent_path().string();
  const std::string command = "cd '" + root.path().string() + "' && PATH='" + bin +
                              "':\"$PATH\" sh batch.sh > batch.out 2> batch.err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  const std::string out = ReadFile(root.path() / "batch.out");
  EXPECT_NE(out.find("xargs exit status: 123\n"), std::string::npos) << out;
  EXPECT_NE(out.find("runs/broken/status\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("runs/example/status"), std::string::npos) << out;
  EXPECT_EQ(out.find("runs/rvt-only/status"), std::string::npos) << out;

  EXPECT_EQ(ReadFile(runs / "example" / "status"), "0\n");
  EXPECT_EQ(ReadFile(runs / "rvt-only" / "status"), "0\n");
  EXPECT_EQ(ReadFile(runs / "broken" / "status"), "1\n");
  EXPECT_NE(ReadFile(runs / "broken" / "console.txt").find("unreadable number '1O0.0'"),
            std::string::npos);
  for (const char* name : {"example", "rvt-only"}) {
    const std::string report = ReadFile(runs / name / "report.txt");
    EXPECT_NE(report.find("E N D   O F   P R O G R A M"), std::string::npos) << name;
    EXPECT_NE(ReadFile(runs / name / "console.txt").find("Summary of the run"), std::string::npos)
        << name;
  }

  // The same deck run alone writes the same files, byte for byte.
  ScratchDir alone("parallel-alone");
  CopyScenario(TestScenario("example"), alone.path());
  ASSERT_EQ(RunProgram(alone.path(), {"deck.dat", "report.txt", "freq.dat"}).status, 0);
  const auto side_by_side = Outputs(runs / "example");
  const auto by_itself = Outputs(alone.path());
  EXPECT_EQ(side_by_side.size(), by_itself.size());
  for (const auto& [name, text] : by_itself) {
    EXPECT_TRUE(side_by_side.count(name) && side_by_side.at(name) == text) << name;
  }
}

}  // namespace
}  // namespace rvtmatch::testing
