// Whole-program failures: each ends the run with one message naming the
// file and the record, a non-zero status, and leaves what was written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

const char* kDeckK5Zero =
    "M6.0 TEST SCENARIO\n"
    "T1\n"
    "100.0 2.7 18.0 10.0 3.5\n"
    "150.0 1.0 0.6 6.0\n"
    "5.0 15.0 4 0.03\n"
    "0 0 0 0 0 3\n";

const char* kFreq = "     0.020\n     0.050\n     1.000\n    10.000\n";

struct BadRun {
  const char* name;
  std::string deck;
  std::string freq;
  const char* message;  // part of the console message
  bool report_kept;     // the report exists after the failure
};

void PrintTo(const BadRun& run, std::ostream* os) { *os << run.name; }

class FailingRun : public ::testing::TestWithParam<BadRun> {};

TEST_P(FailingRun, StopsWithAMessageAndANonZeroStatus) {
  const BadRun& c = GetParam();
  ScratchDir dir(c.name);
  WriteFile(dir.path() / "deck.dat", c.deck);
  WriteFile(dir.path() / "freq.dat", c.freq);
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(c.message));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(fs::exists(dir.path() / "report.txt"), c.report_kept);
  EXPECT_FALSE(fs::exists(dir.path() / "T1.R00"));
}

std::string Deck(const std::string& head, const std::string& rest = "") { return head + rest; }

INSTANTIATE_TEST_SUITE_P(
    BadInputs, FailingRun,
    ::testing::Values(
        BadRun{"letters", Deck("M6\nT1\n100.0 x.5 18.0 10.0 3.5\n"), kFreq,
               "unreadable number 'x.5' in line 3 of deck.dat", true},
        BadRun{"early_end", Deck("M6\nT1\n100.0 2.7 18.0 10.0 3.5\n150.0 1.0 0.6 6.0\n"), kFreq,
               "deck.dat", true},
        BadRun{"real_key", Deck(kDeckK5Zero).replace(Deck(kDeckK5Zero).find("0 0 0 0 0 3"), 11, "0 0 1.5 0 0 3"),
               kFreq, "deck.dat", true},
        BadRun{"too_many_freqs", kDeckK5Zero, [] {
                 std::string f;
                 for (int i = 0; i < 351; ++i) f += "     1.000\n";
                 return f;
               }(),
               "more than 350 frequencies in line 351 of freq.dat", true},
        BadRun{"empty_deck", "", kFreq, "deck.dat", true}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

TEST(ProgramFailure, MissingInputFileCreatesNothing) {
  ScratchDir dir("missing");
  WriteFile(dir.path() / "freq.dat", kFreq);
  const RunResult r = RunProgram(dir.path(), {"nodeck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("nodeck.dat"));
  EXPECT_FALSE(fs::exists(dir.path() / "report.txt"));
}

TEST(ProgramFailure, ExistingReportIsNeverOverwritten) {
  ScratchDir dir("existing");
  WriteFile(dir.path() / "deck.dat", kDeckK5Zero);
  WriteFile(dir.path() / "freq.dat", kFreq);
  WriteFile(dir.path() / "report.txt", "keep me\n");
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("output file 'report.txt' already exists"));
  EXPECT_EQ(ReadFile(dir.path() / "report.txt"), "keep me\n");
}

TEST(ProgramFailure, SecondRunOfTheSameDeckStopsAtTheFirstOutputFile) {
  ScratchDir dir("twice");
  WriteFile(dir.path() / "deck.dat", kDeckK5Zero);
  WriteFile(dir.path() / "freq.dat", kFreq);
  const RunResult first = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string data = ReadFile(dir.path() / "T1.R00");
  const RunResult second = RunProgram(dir.path(), {"deck.dat", "report2.txt", "freq.dat"});
  EXPECT_EQ(second.status, 1);
  EXPECT_THAT(second.err, HasSubstr("output file 'T1.R00' already exists"));
  EXPECT_EQ(ReadFile(dir.path() / "T1.R00"), data);
  // The report of the failed run keeps what was written before the failure.
  EXPECT_THAT(ReadFile(dir.path() / "report2.txt"), HasSubstr("*** KEY5 AND KEY6 = 0"));
}

TEST(ConsoleDialogue, PromptsForTheThreeNamesAndUsesEachAnswerWhole) {
  ScratchDir dir("console");
  WriteFile(dir.path() / "deck.dat", kDeckK5Zero);
  WriteFile(dir.path() / "a-frequency-list-name.dat", kFreq);
  const RunResult r =
      RunProgram(dir.path(), {}, "deck.dat\n  report-with-a-long-name.txt  \na-frequency-list-name.dat\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\n\n INPUT  DATA FILE NAME = \n\n OUTPUT DATA FILE NAME = \n\n INPUT FREQUENCY DATA FILE "
            "NAME = ");
  EXPECT_TRUE(fs::exists(dir.path() / "report-with-a-long-name.txt"));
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
  EXPECT_THAT(version.out, HasSubstr("rvtmatch 1."));
}

}  // namespace
}  // namespace rvtmatch::testing
