// Whole runs against the reference runs: every file the run writes, compared
// by the reference comparison rule, and nothing written that the reference
// run did not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "compare.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;

// Line (0-based) of the peak-value table in a report: the echo before it is
// compared to the last printed digit, the results after it relatively.
size_t PeakTableLine(const std::string& report) {
  const size_t pos = report.find("*** PEAK VALUES ***");
  if (pos == std::string::npos) return 0;
  return static_cast<size_t>(
      std::count(report.begin(), report.begin() + static_cast<long>(pos), '\n'));
}

// A missing marker gives text.size(), a number no smaller than the count of newlines, so a column
// rule starting there covers no earlier line. This is the opposite end from PeakTableLine, which
// falls back to 0.
size_t LineOf(const std::string& text, const std::string& marker) {
  const size_t pos = text.find(marker);
  if (pos == std::string::npos) return text.size();
  return static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

// Both markers are looked up in the expected text, so a misplaced heading in the produced report
// cannot move the rules along with it. Extensions are matched by their first two characters
// because an iteration number follows: VAR.S03 has the extension .S03 and takes the .S branch. A
// name that fits no branch, such as VAR.R01, keeps the default rules.
CompareRules RulesFor(const std::string& file, const std::string& expected) {
  CompareRules rules;
  const std::string ext = fs::path(file).extension().string();
  if (file == "report.txt") {
    rules.first_computed_line = PeakTableLine(expected);
    rules.columns_from = LineOf(expected, "SDF SPECTRAL VALUES");
    rules.columns_count = 8;  // NO., FREQ., FAS, PAA, PRV, TSV, RATIO, PERIOD
    rules.abs_columns = {3, 4};
  } else if (ext.rfind(".S", 0) == 0) {
    rules.columns_from = 3;
    rules.columns_count = 6;  // FREQ, FAS, PAA, PRV, TSV, SPRAT
    // One less than the report's {3, 4}, because this table has no NO. column in front.
    rules.abs_columns = {2, 3};
  } else if (ext.rfind(".A", 0) == 0 || ext.rfind(".V", 0) == 0 || ext.rfind(".D", 0) == 0) {
    rules.history = true;
  }
  return rules;
}

// Only regular files are taken from the case folder, so its expected subfolder stays out of the
// scratch folder. copy_file throws when the target exists, so a case must not hold a file named
// like one of the shared seeds.
void CopyReferenceInputs(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), to / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(TestDataDir() / "reference" / "seeds")) {
    fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) names.insert(entry.path().filename().string());
  }
  return names;
}

class ReferenceRun : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceRun, WritesEveryExpectedFileWithinTheComparisonRule) {
  const fs::path ref = TestDataDir() / "reference" / GetParam();
  ScratchDir dir(GetParam());
  CopyReferenceInputs(ref, dir.path());
  // Must be taken before the run: names listed here are exempt from the check for unexpected files
  // at the end.
  const std::set<std::string> inputs = FileNames(dir.path());

  const RunResult r = RunProgram(dir.path(), {}, "deck.dat\nreport.txt\nfreq.dat\n");
  // Only the first line of .status counts, so "0\r\n" and "0" both compare as "0".
  const std::string status = ReadFile(ref / "expected" / ".status");
  EXPECT_EQ(std::to_string(r.status), status.substr(0, status.find_first_of("\r\n"))) << r.err;

  std::set<std::string> expected_files;
  for (const auto& entry : fs::directory_iterator(ref / "expected")) {
    const std::string name = entry.path().filename().string();
    if (name == ".status") continue;
    expected_files.insert(name);
    const fs::path produced = dir.path() / name;
    // A missing file ends the test here, while differing contents are only recorded, so one run
    // lists the faults of each file that was written.
    ASSERT_TRUE(fs::exists(produced)) << name << " was not written";
    const std::string expected = ReadFile(entry.path());
    const auto faults = CompareText(ReadFile(produced), expected, RulesFor(name, expected));
    std::string message;
    for (const auto& f : faults) message += f + "\n";
    EXPECT_TRUE(faults.empty()) << name << ":\n" << message;
  }
  for (const std::string& name : FileNames(dir.path())) {
    if (inputs.count(name) == 0) {
      EXPECT_TRUE(expected_files.count(name) == 1) << "unexpected file " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllReferenceRuns, ReferenceRun,
                         ::testing::Values("k5zero", "builtin_k6_3", "user_seed", "site_layer",
                                           "paging"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace rvtmatch::testing
