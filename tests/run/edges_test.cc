// The edges where a user trips, run as a user would: a wrong name leaves no
// file behind, a failed run names the files it made, --overwrite replaces
// only the run's own files, warnings say what the run did instead of what
// the deck seems to ask, and command-line mistakes are named in one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "run/warnings.h"
#include "run_helpers.h"
#include "textio/lines.h"

namespace rvtmatch::testing::edges {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Records 1 to 5, shared by the decks below. Each deck adds the key line itself as record 6, and
// record 2, T1, is the name that the run's data files carry, as in T1.R00.
constexpr const char* kHead =
    "M6.0 TEST SCENARIO\n"
    "T1\n"
    "100.0 2.7 18.0 10.0 3.5\n"
    "150.0 1.0 0.6 6.0\n"
    "5.0 15.0 4 0.03\n";

// Without synthesis: the deck ends with record 6.
std::string NoSynthesisDeck() { return std::string(kHead) + "0 0 0 0 0 0\n"; }

// The 128-sample seed "s.dat" and a deck that matches an SA design spectrum
// given from `design` with it.
constexpr const char* kSeed =
    "128 SAMPLES, 1.28 S: ONE PERIOD OF THE 1 HZ OSCILLATOR AND MORE\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n"
    " 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000 0.007000-0.008000\n";

std::string SeedDeck(const std::string& design) {
  return std::string(kHead) +
         "0 0 0 0 -1 0\ns.dat\n  128    1     0.010(8F9.6)\n0.0 0.0 0.0\n1 0\n" + design +
         "0.0 0 0.0 0\n";
}

// Sorted because directory_iterator gives no fixed order, so that callers can compare whole lists.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // Names that begin with a dot are left out, so hidden files do not count as files a run left
    // behind.
    if (name[0] != '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The three runs share one folder and none passes --overwrite, so a report left by either failed
// run would make the last one fail.
TEST(RunEdges, AWrongInputNameLeavesNoReportSoTheCorrectedRunGoesThrough) {
  ScratchDir dir("edges-typo");
  WriteFile(dir.path() / "deck.dat", NoSynthesisDeck());
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "frq.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rvtmatch: input file 'frq.dat' does not exist\n");
  // The second entry is no number. The file exists, so this failure comes from reading it, not
  // from looking for it.
  WriteFile(dir.path() / "bad-freq.dat", "     0.020\n  x\n");
  r = RunProgram(dir.path(), {"deck.dat", "report.txt", "bad-freq.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("line 2 of bad-freq.dat"));
  // The whole list is compared, so a stray report or a T1 file of either failed run would show up
  // here.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"bad-freq.dat", "deck.dat", "freq.dat"}));
  r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(RunEdges, AFailureAfterTheReportWasCreatedNamesTheFilesTheRunCreated) {
  ScratchDir dir("edges-created");
  WriteFile(dir.path() / "s.dat", kSeed);
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  // The filter record is the last; its order 40 is refused after the family
  // was created. The data files, opened but not complete, are dropped: the
  // report alone stays, and the message says so.
  std::string deck = SeedDeck("2 0.1 0.1 50.0 0.1\n");
  deck.replace(deck.rfind("0.0 0 0.0 0"), 11, "0.0 40 0.0 0");
  WriteFile(dir.path() / "deck.dat", deck);
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(
      r.err,
      HasSubstr(
          "(deck record 15); files created before the failure: report.txt; remove them or rerun "
          "with --overwrite\n"));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  for (const char* name : {"T1.R01", "T1.S01", "T1.A01"}) {
    EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  }
}

// Each test gets a new fixture, and so its own folder in which a finished --csv run has already
// left the report and its T1 files. Whatever a test spoils there does not reach the next one.
class OverwriteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Path("deck.dat"), NoSynthesisDeck());
    WriteFile(Path("freq.dat"), kFourFrequencies);
    first_ = RunProgram(dir_.path(), {"--csv", "deck.dat", "report.txt", "freq.dat"});
    // A fatal failure in SetUp keeps the test body from running, so no test compares against files
    // of a run that failed.
    ASSERT_EQ(first_.status, 0) << first_.err;
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }

  ScratchDir dir_{"edges-overwrite"};
  RunResult first_;
};

TEST_F(OverwriteRun, ReplacesTheReportAndTheFilesOfItsFamilyWithTheSameContents) {
  const std::string report = ReadFile(Path("report.txt"));
  const std::string rvt = ReadFile(Path("T1.R00"));
  const std::string csv = ReadFile(Path("T1.spectra.csv"));
  // The marker tells a replaced file from an untouched one: it must survive the run without
  // --overwrite and be gone after the run with it.
  WriteFile(Path("T1.R00"), "stale\n");
  RunResult again = RunProgram(dir_.path(), {"--csv", "deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(again.status, 1) << "without --overwrite nothing is replaced";
  EXPECT_EQ(ReadFile(Path("T1.R00")), "stale\n");
  again = RunProgram(dir_.path(), {"--overwrite", "--csv", "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(again.status, 0) << again.err;
  // Whole files are compared with those of the first run, so this holds only while the outputs
  // contain nothing that changes from run to run, such as a time of day.
  EXPECT_EQ(ReadFile(Path("report.txt")), report);
  EXPECT_EQ(ReadFile(Path("T1.R00")), rvt);
  EXPECT_EQ(ReadFile(Path("T1.spectra.csv")), csv);
}

TEST_F(OverwriteRun, NeverReplacesAnInputOrAFileThatIsNotAReport) {
  const std::string deck = ReadFile(Path("deck.dat"));
  const std::string freq = ReadFile(Path("freq.dat"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  fs::create_hard_link(Path("deck.dat"), Path("deck-link.txt"));
  WriteFile(Path("notes.txt"), "my notes\n");
  WriteFile(Path("T1.R00"), freq);
  const Case cases[] = {
      {{"deck.dat", "deck.dat", "freq.dat"},
       "--overwrite does not replace 'deck.dat': it is the input deck 'deck.dat'"},
      {{"deck.dat", "deck-link.txt", "freq.dat"},
       "--overwrite does not replace 'deck-link.txt': it is the input deck 'deck.dat'"},
      {{"deck.dat", "freq.dat", "freq.dat"},
       "--overwrite does not replace 'freq.dat': it is the frequency data file 'freq.dat'"},
      {{"deck.dat", "notes.txt", "freq.dat"},
       "--overwrite does not replace 'notes.txt': it does not begin like a report"},
      // The family's file is the frequency list under the name T1.R00.
      {{"deck.dat", "report.txt", "T1.R00"},
       "--overwrite does not replace 'T1.R00': it is the frequency data file 'T1.R00'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--overwrite");
    const RunResult r = RunProgram(dir_.path(), args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    if (c.args[2] == "T1.R00") {
      // Refused before the run: the previous report stays whole.
      EXPECT_THAT(r.err, HasSubstr("the report 'report.txt' on disk is kept as it was; no file "
                                   "was created"));
    }
  }
  EXPECT_EQ(ReadFile(Path("deck.dat")), deck);
  EXPECT_EQ(ReadFile(Path("freq.dat")), freq);
  EXPECT_EQ(ReadFile(Path("T1.R00")), freq);
  EXPECT_EQ(ReadFile(Path("notes.txt")), "my notes\n");
}

// Standard error of a run that must succeed.
std::string WarningsOf(const std::string& deck, const std::string& freq) {
  ScratchDir dir("edges-warn");
  WriteFile(dir.path() / "deck.dat", deck);
  WriteFile(dir.path() / "freq.dat", freq);
  WriteFile(dir.path() / "s.dat", kSeed);
  // --baseline: records at rest, so that no drift warning joins the ones
  // looked for here.
  const RunResult r = RunProgram(dir.path(), {"--baseline", "deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / "report.txt"));
  // The small seed's record misses its flat target at 1 s: the dense-match
  // warning is the check tests' business.
  return WithoutDenseMatchWarning(r.err);
}

// The first two entries of `freq` stand for peak rows, which leaves 1, 3 and 10 Hz as oscillators.
// A design from 0.1 to 50 Hz covers them and gives no warning; one from 2 to 5 Hz leaves 1 Hz
// below and 10 Hz above, one on each side.
TEST(RunWarnings, SayWhatTheRunDidAndLetItGoOn) {
  const std::string freq = "     0.020\n     0.050\n     1.000\n     3.000\n    10.000\n";
  EXPECT_EQ(WarningsOf(SeedDeck("2 0.1 0.1 50.0 0.1\n"), freq), "") << "a deck as it should be";
  EXPECT_EQ(WarningsOf(SeedDeck("2 2.0 0.1 5.0 0.1\n"), freq),
            "rvtmatch: warning: the design spectrum covers 2 to 5 Hz, the listed oscillators 1 "
            "to 10 Hz: 1 below 2 Hz get its first value (0.1 g), 1 above 5 Hz get its last value "
            "(0.1 g), held flat, not extrapolated\n");
  EXPECT_THAT(WarningsOf(NoSynthesisDeck(), "     1.000\n     2.000\n     3.000\n     4.000\n"),
              StartsWith("rvtmatch: warning: entries 1 and 2 of freq.dat (1 and 2 Hz) stand for "
                         "the peak ground acceleration and velocity rows, not for oscillators; "
                         "entries 1 to 4 (1, 2, 3, 4 Hz) are evenly spaced"));
  // The second entry, 5 Hz, lies above the third, 1 Hz, so it cannot pass for a peak row placed
  // below the oscillators.
  EXPECT_THAT(WarningsOf(NoSynthesisDeck(), "     0.020\n     5.000\n     1.000\n    10.000\n"),
              HasSubstr("should lie below entry 3, the first oscillator (1 Hz)"));
  EXPECT_EQ(WarningsOf(NoSynthesisDeck() + "\n  \n0.0 0.0 0.0\n1 0\n", kFourFrequencies),
            "rvtmatch: warning: deck.dat goes on after its last record (deck record 6, which ends "
            "in line 6): 2 lines from line 9 on were not read; a key or a count may ask for fewer "
            "records or values than written\n");
}

TEST(DampingPercentWarning, SpeaksForDampingsUnderHalfAPercentOnly) {
  const struct {
    float DAMPPCT;
    const char* warning;
  } cases[] = {
      {0.05f,
       "the spectral damping DAMP = 0.05 of deck record 5 in deck.dat is read in percent: the run "
       "uses 0.05 % of critical damping; if 0.05 was meant as a fraction, write 5"},
      {0.49f, "if 0.49 was meant as a fraction, write 49"},
      {0.5f, ""},
      {5.0f, ""},
      {60.0f, ""},
  };
  for (const auto& c : cases) {
    if (*c.warning == '\0') {
      EXPECT_EQ(DampingPercentWarning("deck.dat", c.DAMPPCT), "") << c.DAMPPCT;
    } else {
      EXPECT_THAT(DampingPercentWarning("deck.dat", c.DAMPPCT), HasSubstr(c.warning));
    }
  }
  std::string deck = NoSynthesisDeck();
  deck.replace(deck.find("5.0 15.0"), 3, "0.05");
  EXPECT_EQ(WarningsOf(deck, kFourFrequencies),
            "rvtmatch: warning: the spectral damping DAMP = 0.05 of deck record 5 in deck.dat is "
            "read in percent: the run uses 0.05 % of critical damping; if 0.05 was meant as a "
            "fraction, write 5\n");
}

// Where a list has oscillators, its first two entries lie below the third and the steps are
// uneven: 0.02, 0.05, 0.1, 0.111 rises by 0.03, 0.05 and 0.011.
TEST(PeakEntriesWarning, StaysQuietForListsThatStartBelowTheirOscillators) {
  const std::vector<std::vector<float>> quiet = {{0.02f, 0.05f, 0.1f, 0.111f},
                                                 {0.02f, 0.05f, 1.0f},
                                                 {0.02f, 0.05f},
                                                 {0.01f, 0.02f, 0.1f, 0.2f}};
  for (const auto& list : quiet) {
    FREQLIST fl{};
    SPDATA sp{};
    std::copy(list.begin(), list.end(), fl.FREQ.begin());
    // The list's length travels in the other block, so it must be set together with FREQ.
    sp.NFREQ = static_cast<int32_t>(list.size());
    EXPECT_EQ(PeakEntriesWarning("freq.dat", fl, sp), "") << list[2];
  }
}

TEST(CommandLineEdges, AUsageErrorSaysInOneLineWhatWasWrongAndPointsToTheHelp) {
  ScratchDir dir("edges-usage");
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const Case cases[] = {
      {{"deck.dat", "report.txt"},
       "rvtmatch: expected the three file names DECK REPORT FREQS (or none, to be asked for "
       "them), got 2: 'deck.dat' 'report.txt'"},
      {{"--plott", "a", "b", "c"}, "rvtmatch: unknown option '--plott'"},
      {{"--summary", "--match-range", "3,0.2", "a", "b", "c"},
       "rvtmatch: --match-range wants two periods in seconds, TMIN,TMAX with 0 < TMIN < TMAX; "
       "got '3,0.2'"},
      {{"--match-range=0.2,3", "a", "b", "c"},
       "rvtmatch: --match-range limits the match of --summary or --check; give one of them too"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunProgram(dir.path(), c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              c.first_line + "\nTry 'rvtmatch --help' for the options and the file names.\n");
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(CommandLineEdges, HelpListsTheSpectrumCommandAndTheOptions) {
  ScratchDir dir("edges-help");
  const RunResult r = RunProgram(dir.path(), {"--help"});
  EXPECT_EQ(r.status, 0);
  // Every option the command line takes, the spectrum's second record and
  // its unit option, and the size of the plot.
  for (const char* text :
       {"rvtmatch spectrum RECORD [RECORD2] [--dt S] [--units g|m/s2|cm/s2]",
        "[--damping P[,P...]] [--freqs FILE | --periods FILE]", "--plot", "--csv", "--summary",
        "--baseline", "--preserve-seed", "--at2", "--match-range TMIN,TMAX", "--overwrite",
        "--straightforward", "-h, --help", "--version", "1200 x 1605 px", "docs/deck.md"}) {
    EXPECT_THAT(r.out, HasSubstr(text));
  }
  // Each line fits a terminal of 92 columns.
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 92u) << line;
}

TEST(CommandLineEdges, AMissingBuiltInSeedNamesTheFoldersSearched) {
  ScratchDir dir("edges-seed");
  // Run a copy of the program from a folder without a seed catalogue.
  fs::create_directory(dir.path() / "bin");
  fs::copy_file(RVTMATCH_BINARY, dir.path() / "bin" / "rvtmatch");
  std::string deck = SeedDeck("2 0.1 0.1 50.0 0.1\n");
  const std::string named = "0 0 0 0 -1 0\ns.dat\n  128    1     0.010(8F9.6)\n";
  deck.replace(deck.find(named), named.size(), "0 0 0 0 1 0\n");
  WriteFile(dir.path() / "deck.dat", deck);
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  const std::string command =
      "cd '" + dir.path().string() + "' && bin/rvtmatch deck.dat report.txt freq.dat 2> err.txt";
  EXPECT_NE(std::system(command.c_str()), 0);
  const std::string err = ReadFile(dir.path() / "err.txt");
  const std::string bin = fs::canonical(dir.path() / "bin").string();
  EXPECT_THAT(err, HasSubstr("built-in seed file 'M6-NF.DAT' was not found; searched the working "
                             "directory (" +
                             fs::canonical(dir.path()).string() + "), " + bin + "/seeds, "));
  EXPECT_THAT(err, HasSubstr("/share/rvtmatch/seeds"));
  EXPECT_THAT(err, Not(HasSubstr("\n\n")));
}

}  // namespace
}  // namespace rvtmatch::testing::edges
