// Where a built-in seed comes from: a file of the catalogue name in the
// working folder first, otherwise the catalogue that comes with the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Returns the rest of the line after the key without its trailing blanks. If the key is absent the
// result is empty; if only blanks follow it, find_last_not_of gives npos, and npos + 1 wraps to 0,
// which is empty too.
std::string SeedBlockName(const std::string& report) {
  const std::string key = "*** INPUT ACCELERATION TIME HISTORY FILE : ";
  const size_t at = report.find(key);
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  std::string name = report.substr(start, report.find('\n', start) - start);
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

TEST(BuiltInSeed, IsReadFromTheShippedCatalogueWhenTheFolderHasNone) {
  ScratchDir dir("catalogue");
  CopyScenario(TestScenario("example"), dir.path());
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = ReadFile(dir.path() / "report.txt");
  // MW 6.5 at 25 km: the near-field cell of the 6.5 to 7.0 band.
  EXPECT_THAT(SeedBlockName(report), ::testing::EndsWith("seeds/M675-NF.DAT"));
  // The file the program comes with, not the tests' copy: this test is about
  // the shipped catalogue.
  const std::string shipped = ReadFile(SourceDir() / "data" / "seeds" / "M675-NF.DAT");
  const std::string first_header = shipped.substr(0, shipped.find('\n'));
  EXPECT_NE(report.find("*** " + first_header), std::string::npos) << first_header;
  EXPECT_THAT(report, HasSubstr("WITH  NPIA =  5000  AND  DT =      0.005 SEC."));
}

TEST(BuiltInSeed, AFileOfTheCatalogueNameInTheWorkingFolderTakesPrecedence) {
  ScratchDir dir("precedence");
  CopyScenario(TestScenario("example"), dir.path());
  fs::copy_file(TestDataDir() / "reference" / "seeds" / "M675-NF.DAT", dir.path() / "M675-NF.DAT");
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = ReadFile(dir.path() / "report.txt");
  EXPECT_EQ(SeedBlockName(report), "M675-NF.DAT");
  EXPECT_THAT(report, HasSubstr("PLACEHOLDER SEED ACCELEROGRAM M675-NF.DAT"));
}

TEST(BuiltInSeed, AMissingCatalogueFileIsReportedByName) {
  ScratchDir dir("nocatalogue");
  CopyScenario(TestScenario("example"), dir.path());
  // A copy of the program without its catalogue beside it.
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  fs::copy_file(RVTMATCH_BINARY, bin / "rvtmatch");
  fs::permissions(bin / "rvtmatch", fs::perms::owner_exec, fs::perm_options::add);
  const std::string command =
      "cd '" + dir.path().string() + "' && ./bin/rvtmatch deck.dat report.txt freq.dat 2> err.txt";
  const int raw = std::system(command.c_str());
  EXPECT_NE(raw, 0);
  EXPECT_THAT(ReadFile(dir.path() / "err.txt"), HasSubstr("M675-NF.DAT"));
}

}  // namespace
}  // namespace rvtmatch::testing
