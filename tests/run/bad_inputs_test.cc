// Bad inputs, run as a user would run them: each stops the program with one
// message on standard error that names the file, the record or line, and
// what was wrong; the exit status is 1; no input file and no file that was
// there before the run is changed, and no data file appears that the run
// had no right to make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kHead =
    "M6.0 TEST SCENARIO\n"
    "T1\n"
    "100.0 2.7 18.0 10.0 3.5\n"
    "150.0 1.0 0.6 6.0\n"
    "5.0 15.0 4 0.03\n";

// A deck that runs without synthesis (KEY5 = 0).
std::string GoodDeck() { return std::string(kHead) + "0 0 0 0 0 3\n"; }

// Deck head with record 3 replaced.
std::string WithRecord3(const std::string& record) {
  return "M6.0 TEST SCENARIO\nT1\n" + record +
         "\n150.0 1.0 0.6 6.0\n5.0 15.0 4 0.03\n0 0 0 0 0 3\n";
}

// Deck head with record 2 (TITLE2, the base of the data file names) replaced.
std::string WithTitle2(const std::string& title2) {
  return "M6.0 TEST SCENARIO\n" + title2 +
         "\n100.0 2.7 18.0 10.0 3.5\n150.0 1.0 0.6 6.0\n"
         "5.0 15.0 4 0.03\n0 0 0 0 0 3\n";
}

// Deck head with records 3 to 5 replaced, KEY5 = 0, and `rest` after the keys.
std::string WithSource(const std::string& rec3, const std::string& rec4, const std::string& rec5,
                       const std::string& keys = "0 0 0 0 0 3", const std::string& rest = "") {
  return "M6.0 TEST SCENARIO\nT1\n" + rec3 + "\n" + rec4 + "\n" + rec5 + "\n" + keys + "\n" + rest;
}
// Good values for records 3 to 5, the same as in kHead. A row passes two of them and spoils the
// third, so the message can have one cause.
constexpr const char* kRec3 = "100.0 2.7 18.0 10.0 3.5";
constexpr const char* kRec4 = "150.0 1.0 0.6 6.0";
constexpr const char* kRec5 = "5.0 15.0 4 0.03";

// A deck that synthesises from the 128-sample seed "s.dat": record 11 as
// given, then the factors, the iteration counts and `rest`.
std::string SeedDeck(const std::string& record11, const std::string& rest = "0 0\n0.0 0 0.0 0\n") {
  return std::string(kHead) + "0 0 0 0 -1 0\ns.dat\n" + record11 + "\n0.0 0.0 0.0\n" + rest;
}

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

// Joins `count` copies of `line`, which must hold its own line end if the copies are to be
// separate lines. The frequency row uses it with 351 copies, one more than the list can take.
std::string Repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// One row of the table: the input and what the run must answer. The three
// parts every message must hold are the file, the record or line (empty
// for a file that cannot be opened at all), and what was wrong.
struct BadInput {
  // Takes the five parts that every row must state; the rest have defaults that the methods below
  // replace. Each of those methods returns the row itself, so the calls can be chained inside the
  // braces of the table.
  BadInput(const char* name, std::string deck, std::string file, std::string where,
           std::string what)
      : name(name),
        deck(std::move(deck)),
        file(std::move(file)),
        where(std::move(where)),
        what(std::move(what)) {}
  BadInput& Freq(std::string text) {
    freq = std::move(text);
    return *this;
  }
  // The contents given here serve twice: they are written before the run and compared after it. A
  // file named like an output, such as T1.R00, thus tests both the refusal and that the old text
  // survives.
  BadInput& Files(std::map<std::string, std::string> f) {
    files = std::move(f);
    return *this;
  }
  BadInput& Folders(std::vector<std::string> f) {
    folders = std::move(f);
    return *this;
  }
  BadInput& ReportHolds(std::string text) {
    report_holds = std::move(text);
    return *this;
  }
  // Replaces the default list and does not add to it. A row that lists other names must repeat
  // "T1.R00" if that is to be checked as well, and an empty list turns the check off, as
  // data_file_exists needs because its T1.R00 is there from the start.
  BadInput& Absent(std::vector<std::string> names) {
    absent = std::move(names);
    return *this;
  }
  // Replaces all three arguments together, so a row that changes one must repeat the other two.
  BadInput& Args(std::vector<std::string> a) {
    args = std::move(a);
    return *this;
  }
  BadInput& DenyReadingDeck() {
    deny_reading_deck = true;
    return *this;
  }

  // Serves as the test's name and as the name given to the scratch folder, so it must be unique in
  // the table and made of letters, digits and underscores. The pointer is not copied deeply;
  // string literals live long enough.
  const char* name;
  std::string deck;
  // Text to be found somewhere in the message, and not always the deck: faults in the seed or the
  // frequency list must name that file instead.
  std::string file;
  std::string where;
  std::string what;
  // Rows that do not call Freq run with this shared list, so a failure in them has to come from
  // the deck, the seed, the outputs or how the list fits the seed's time step.
  std::string freq = kFourFrequencies;
  // Further files put in the folder before the run (inputs and files that
  // happen to carry an output's name); all must be unchanged after it.
  std::map<std::string, std::string> files;
  // Folders put in the folder before the run, where a file is expected.
  std::vector<std::string> folders;
  // Text the report must hold: what was written before the failure stays.
  std::string report_holds;
  // Names that must not exist after the run.
  std::vector<std::string> absent = {"T1.R00"};
  // In order: the deck, the report to be made and the frequency list. The names are relative, so
  // the program must be started in the scratch folder to find them.
  std::vector<std::string> args = {"deck.dat", "report.txt", "freq.dat"};
  // Makes the test take away every permission on the deck before the run and, for the superuser,
  // run the program as another user.
  bool deny_reading_deck = false;
};

// GoogleTest finds this through the namespace of BadInput and uses it to show the parameter.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

std::vector<BadInput> Cases() {
  const std::map<std::string, std::string> seed = {{"s.dat", kSeed}};
  const std::string rec3 = "line 3 of deck.dat (deck record 3";
  const std::string rec11 = "line 8 of deck.dat (deck record 11)";
  return {
      BadInput("empty_deck", "", "deck.dat", "deck record 1",
               "end of file in deck.dat, which is empty"),
      BadInput("truncated_record", "M6\nT1\n100.0 2.7 18.0\n", "deck.dat",
               "after line 3 of deck.dat (deck record 3", "end of file"),
      BadInput("truncated_fixed_record", std::string(kHead) + "0 0 0 0 -1 0\ns.dat\n   16\n",
               "deck.dat", rec11, "the seed time step DT must be positive")
          .Files(seed),
      BadInput("letters_for_a_number", WithRecord3("100.0 x.5 18.0 10.0 3.5"), "deck.dat", rec3,
               "unreadable number 'x.5'"),
      BadInput("integer_key_as_real", std::string(kHead) + "0 0 1.5 0 0 3\n", "deck.dat",
               "line 6 of deck.dat (deck record 6", "unreadable integer '1.5'"),
      // Five null values leave the record's variables at zero: the stress
      // drop is then refused before it could divide by zero.
      BadInput("record_of_only_commas", WithRecord3(",,,,,"), "deck.dat", rec3,
               "stress drop DSIGMA must be positive"),
      BadInput("repeat_count_zero", WithRecord3("0*100.0 2.7 18.0 10.0 3.5"), "deck.dat", rec3,
               "repeat count 0 in '0*100.0'"),
      BadInput("repeat_count_ten_to_twelve", WithRecord3("1000000000000*5.0"), "deck.dat", rec3,
               "repeat count out of range in '1000000000000*5.0'"),
      BadInput("line_of_100000_digits", WithRecord3(std::string(100000, '7')), "deck.dat", rec3,
               "out of range"),
      BadInput("frequency_file_of_351_lines", GoodDeck(), "freq.dat", "line 351",
               "more than 350 frequencies")
          .Freq(Repeated("     1.000\n", 351)),
      BadInput("namp_40000", std::string(kHead) + "0 1 0 0 0 3\n40000\n", "deck.dat",
               "line 7 of deck.dat (deck record 9)",
               "more than 32769 amplification pairs (NAMP = 40000)"),
      BadInput("design_count_304", SeedDeck("  128    1     0.010(8F9.6)", "1 0\n304 0.1 0.2\n"),
               "deck.dat", "line 11 of deck.dat (deck record 14)",
               "the design spectrum has 304 points, more than 303")
          .Files(seed),
      BadInput("seed_format_unbalanced", SeedDeck("  128    1     0.010(8F9.6"), "deck.dat", rec11,
               "missing ')'")
          .Files(seed),
      BadInput("seed_format_zero_width", SeedDeck("  128    1     0.010(8F0.6)"), "deck.dat", rec11,
               "zero width in F0")
          .Files(seed),
      BadInput("seed_format_repeat_ten_to_nine", SeedDeck("  128    1     0.010(1000000000F9.6)"),
               "deck.dat", rec11, "repeat count too large (at most 100000)")
          .Files(seed),
      BadInput("seed_with_fewer_samples_than_npia", SeedDeck("  130    1     0.010(8F9.6)"),
               "s.dat", "after line 17 of s.dat", "end of file")
          .Files(seed),
      // The data files are made in the working folder only, never through
      // a folder or a link named in the deck.
      BadInput("base_in_parent_folder", WithTitle2("../ESC1"), "deck.dat", "line 2 of deck.dat",
               "the common output file name (deck record 2) '../ESC1' holds a folder separator")
          .Absent({"../ESC1.R00"}),
      BadInput("base_absolute", WithTitle2("/tmp/ESC1"), "deck.dat", "line 2 of deck.dat",
               "'/tmp/ESC1' holds a folder separator")
          .Absent({"/tmp/ESC1.R00"}),
      BadInput("base_through_folder", WithTitle2("sub/ESC1"), "deck.dat", "line 2 of deck.dat",
               "'sub/ESC1' holds a folder separator")
          .Folders({"sub"})
          .Absent({"sub/ESC1.R00"}),
      BadInput("base_dot_dot", WithTitle2(".. PARENT"), "deck.dat", "line 2 of deck.dat",
               "'..' names a folder, not a file")
          .Absent({"..R00", "../..R00"}),
      BadInput("base_with_control_character", WithTitle2("ESC\x1b[2J"), "deck.dat",
               "line 2 of deck.dat", "holds a control character (code 27)"),
      // Values that are physically meaningless, refused as their record is
      // read; the merely unusual is accepted (nonfinite_test.cc).
      BadInput("density_negative", WithSource("100.0 -2.7 18.0 10.0 3.5", kRec4, kRec5), "deck.dat",
               rec3, "medium density RHO must be positive"),
      BadInput("velocity_negative", WithSource("100.0 2.7 18.0 10.0 -3.5", kRec4, kRec5),
               "deck.dat", rec3, "shear wave velocity BETA must be positive"),
      BadInput("depth_negative", WithSource("100.0 2.7 18.0 -10.0 3.5", kRec4, kRec5), "deck.dat",
               rec3, "source depth DEPTH must not be negative"),
      BadInput("distance_beyond_the_earth", WithSource("100.0 2.7 1E6 10.0 3.5", kRec4, kRec5),
               "deck.dat", rec3,
               "epicentral distance REPI = 1e+06 km is longer than the Earth's circumference"),
      BadInput("quality_factor_negative", WithSource(kRec3, "-150.0 1.0 0.6 6.0", kRec5),
               "deck.dat", "line 4 of deck.dat (deck record 4)",
               "quality factor Q must be positive"),
      BadInput("q_control_frequency_negative", WithSource(kRec3, "150.0 -1.0 0.6 6.0", kRec5),
               "deck.dat", "line 4 of deck.dat (deck record 4)",
               "control frequency FQ must not be negative when ETA is not 0"),
      BadInput("kappa_negative", WithSource(kRec3, kRec4, "5.0 15.0 4 -1"), "deck.dat",
               "line 5 of deck.dat (deck record 5)",
               "exponential filtering constant KAPPA must not be negative"),
      BadInput("fmax_negative", WithSource(kRec3, kRec4, "5.0 -15.0 4 0.03"), "deck.dat",
               "line 5 of deck.dat (deck record 5)", "FMAX must not be negative"),
      BadInput("soil_velocity_negative",
               WithSource(kRec3, kRec4, kRec5, "1 0 0 0 0 3", "2.0 -300 5 30 0\n2.7 3500\n"),
               "deck.dat", "line 7 of deck.dat (deck record 7)",
               "soil density SOILRHO and shear wave velocity SOILSV must be positive"),
      BadInput("rock_density_zero",
               WithSource(kRec3, kRec4, kRec5, "1 0 0 0 0 3", "2.0 300 5 30 0\n0 3500\n"),
               "deck.dat", "line 8 of deck.dat (deck record 8)",
               "rock density ROCKRHO and shear wave velocity ROCKSV must be positive"),
      BadInput("amplification_factor_zero",
               WithSource(kRec3, kRec4, kRec5, "0 1 0 0 0 3", "2 0.1 0 100 1\n"), "deck.dat",
               "line 7 of deck.dat (deck record 9)",
               "the amplification factor 0 of pair 1 lies outside 1E-10 to 1E+10"),
      BadInput("amplification_factor_overflowing",
               WithSource(kRec3, kRec4, kRec5, "0 1 0 0 0 3", "2 0.1 1 100 3E38\n"), "deck.dat",
               "line 7 of deck.dat (deck record 9)",
               "the amplification factor 3e+38 of pair 2 lies outside 1E-10 to 1E+10"),
      BadInput(
          "normalizing_factor_overflowing",
          std::string(kHead) +
              "0 0 0 0 -1 0\ns.dat\n  128    1     0.010(8F9.6)\n3E38 0.0 0.0\n0 0\n0.0 0 0.0 0\n",
          "deck.dat", "line 9 of deck.dat (deck record 12)",
          "the normalizing factor FACTA = 3e+38 is neither 0 nor of a magnitude from 1E-10")
          .Files(seed),
      BadInput("design_value_zero",
               SeedDeck("  128    1     0.010(8F9.6)", "1 0\n2 0.1 0.2 1.0 0\n"), "deck.dat",
               "line 11 of deck.dat (deck record 14)",
               "the design spectrum value 0 of point 2 lies outside 1E-10 to 1E+10")
          .Files(seed),
      // The frequency list: its two peak rows, then positive oscillator
      // frequencies; a synthesis needs an oscillator, each within the
      // sub-step bound of the seed's time step.
      BadInput("oscillator_frequency_zero", GoodDeck(), "freq.dat", "line 3 of freq.dat",
               "the oscillator frequency '     0.000' (entry 3 of the list) is not positive")
          .Freq("     0.020\n     0.050\n     0.000\n    10.000\n"),
      BadInput("oscillator_frequency_negative", GoodDeck(), "freq.dat", "line 4 of freq.dat",
               "the oscillator frequency '    -1.000' (entry 4 of the list) is not positive")
          .Freq("     0.020\n     0.050\n     1.000\n    -1.000\n"),
      BadInput("oscillator_period_overflowing", GoodDeck(), "freq.dat", "line 3 of freq.dat",
               "(entry 3 of the list) is so small that its period overflows")
          .Freq("     0.020\n     0.050\n1.0E-39\n    10.000\n"),
      BadInput(
          "frequency_list_empty", GoodDeck(), "freq.dat", "in freq.dat, which is empty",
          "the frequency list holds 0 entries; it needs the peak acceleration and velocity rows")
          .Freq(""),
      BadInput("frequency_list_of_one_entry", GoodDeck(), "freq.dat", "after line 1 of freq.dat",
               "the frequency list holds 1 entry")
          .Freq("     0.020\n"),
      BadInput("synthesis_without_an_oscillator", SeedDeck("  128    1     0.010(8F9.6)"),
               "freq.dat", "",
               "the frequency list freq.dat holds only its two peak rows: a synthesis needs at "
               "least one "
               "oscillator")
          .Freq("     0.020\n     0.050\n")
          .Files(seed),
      BadInput(
          "seed_band_leaves_no_oscillator", SeedDeck("  128    1     1.000(8F9.6)"), "freq.dat", "",
          "the seed's time step DT = 1 s keeps only the frequencies up to 0.35 / DT = 0.35 Hz (2 "
          "entries)")
          .Files(seed),
      BadInput(
          "oscillator_beyond_the_sub_step_bound", SeedDeck("  128    1     0.010(8F9.6)"),
          "freq.dat", "line 4 of freq.dat",
          "the oscillator of 1e+11 Hz (line 4 of freq.dat) would need more than 1000 sub-steps per "
          "time step of the seed (DT = 0.01 s); oscillator frequencies are limited to about 100 / "
          "DT "
          "= 10000 Hz")
          .Freq("     0.020\n     0.050\n     1.000\n1.0E11\n")
          .Files(seed),
      BadInput("seed_is_a_device_of_zeros",
               std::string(kHead) +
                   "0 0 0 0 -1 0\n/dev/zero\n  128    1     0.010(8F9.6)\n0.0 0.0 0.0\n0 0\n"
                   "0.0 0 0.0 0\n",
               "/dev/zero", "line 1 of /dev/zero", "a line longer than 16777216 characters"),
      BadInput("report_exists", GoodDeck(), "report.txt", "",
               "output file 'report.txt' already exists (the report); remove it or rerun with "
               "--overwrite")
          .Files({{"report.txt", "keep me\n"}}),
      // A data file in the way is found before the run: no report is begun.
      BadInput("data_file_exists", GoodDeck(), "T1.R00", "",
               "output file 'T1.R00' already exists (the run's random-vibration data file); "
               "remove it or rerun with --overwrite")
          .Files({{"T1.R00", "keep me too\n"}})
          .Absent({"report.txt"}),
      BadInput("missing_deck", GoodDeck(), "nodeck.dat", "",
               "input file 'nodeck.dat' does not exist")
          .Absent({"report.txt", "T1.R00"})
          .Args({"nodeck.dat", "report.txt", "freq.dat"}),
      BadInput("directory_as_deck", GoodDeck(), "decks", "", "'decks' is a directory, not a file")
          .Folders({"decks"})
          .Absent({"report.txt", "T1.R00"})
          .Args({"decks", "report.txt", "freq.dat"}),
      BadInput("directory_as_seed", SeedDeck("  128    1     0.010(8F9.6)"), "s.dat",
               "deck record 10 in deck.dat", "is a directory, not a file")
          .Folders({"s.dat"}),
      BadInput("directory_as_report", GoodDeck(), "out", "", "output file 'out' already exists")
          .Folders({"out"})
          .Args({"deck.dat", "out", "freq.dat"}),
      BadInput("unreadable_deck", GoodDeck(), "deck.dat", "",
               "cannot open input file 'deck.dat': Permission denied")
          .Absent({"report.txt", "T1.R00"})
          .DenyReadingDeck(),
  };
}

// Runs the program as the unprivileged user `nobody` (for a file the
// superuser could read whatever its permissions say).
RunResult RunAsNobody(const fs::path& dir, const std::vector<std::string>& args) {
  // The scratch folder belongs to the superuser, so it is opened to everyone first. Otherwise the
  // other user might be stopped by the folder, and the test would not show what an unreadable deck
  // does.
  fs::permissions(dir, fs::perms::all);
  // The folder is entered before the user changes, and `&&` keeps the program from running
  // elsewhere if that fails. User, group and extra groups are all given up, since any of them left
  // over could still grant access. The single quotes protect blanks in paths, but a path or
  // argument that holds a single quote would break the command.
  std::string command = "cd '" + dir.string() +
                        "' && setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                        std::string(RVTMATCH_BINARY) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  // The shell opens these files after the cd, so they land in the scratch folder. Input from
  // /dev/null means a program that tried to read from the terminal would meet end of file and not
  // hang the test.
  command += " < /dev/null > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  RunResult r;
  // std::system returns a wait status, not an exit code, so it must be decoded. The value -1 marks
  // a command that did not exit normally and cannot be mistaken for the expected 1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Status and error text are all that the test looks at, so standard output stays in its file and
  // is not put in the result.
  r.err = ReadFile(dir / ".stderr");
  return r;
}

class BadInputRun : public ::testing::TestWithParam<BadInput> {};

// Each row goes through the same steps: fill a scratch folder, run the program there, then check
// the exit status, the message and the state of the folder. The checks are EXPECT, so one failing
// run reports everything that is wrong with it.
TEST_P(BadInputRun, StopsWithOneMessageNamingFileRecordAndFaultAndChangesNoFile) {
  const BadInput& c = GetParam();
  // File permissions do not hold the superuser back, so a deck without any permission would still
  // open and the row could not fail as it should.
  const bool superuser = ::geteuid() == 0;
  // `command -v` ends with a status other than 0 when the shell cannot find the tool. The question
  // is asked before the scratch folder is made, so a skipped row does no work.
  if (c.deny_reading_deck && superuser && std::system("command -v setpriv > /dev/null") != 0) {
    GTEST_SKIP() << "running as root without setpriv: no way to deny a read";
  }
  ScratchDir dir(c.name);
  // Holds every file that is written before the run, and is kept unchanged until the end as the
  // record of what each must still contain.
  std::map<std::string, std::string> inputs = c.files;
  inputs["deck.dat"] = c.deck;
  inputs["freq.dat"] = c.freq;
  for (const std::string& folder : c.folders) {
    // A folder takes the place of a file with the same name. The entry must go before the files
    // are written, or the write would meet a directory, and it must not be compared as text later.
    inputs.erase(folder);
    fs::create_directory(dir.path() / folder);
  }
  for (const auto& [name, text] : inputs) WriteFile(dir.path() / name, text);
  // Done after the deck is written and just before the run, since nobody but the superuser could
  // open it from here on.
  if (c.deny_reading_deck) fs::permissions(dir.path() / "deck.dat", fs::perms::none);

  const RunResult r = c.deny_reading_deck && superuser ? RunAsNobody(dir.path(), c.args)
                                                       : RunProgram(dir.path(), c.args);
  // Gives the owner back the right to read, because the comparison below opens the deck again.
  // Without this an ordinary user's test would fail on its own ReadFile and not on the program.
  if (c.deny_reading_deck) fs::permissions(dir.path() / "deck.dat", fs::perms::owner_read);

  // Exactly 1, so a crash, a signal or another error code fails the row as surely as a run that
  // succeeds.
  EXPECT_EQ(r.status, 1) << r.err;
  // One line end means one message: a second message, or a value that was echoed with a line break
  // in it, raises the count, and a message without a line end leaves it at 0.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The row whose record is 100000 digits long puts this to the test, as quoting the value in full
  // would go far beyond 400 characters.
  EXPECT_LT(r.err.size(), 400u) << "a long value must be cut in the message";
  EXPECT_THAT(r.err, HasSubstr(c.file)) << "the message names the file";
  // An empty text is part of any message, so for rows without a record or line this check passes
  // by itself and the other two carry the weight.
  EXPECT_THAT(r.err, HasSubstr(c.where)) << "the message names the record or line";
  EXPECT_THAT(r.err, HasSubstr(c.what)) << "the message says what was wrong";
  // Covers the deck and the frequency list as well as the row's own files, byte for byte. An
  // output that was already there, such as report.txt with "keep me", is checked in the same way.
  for (const auto& [name, text] : inputs) {
    EXPECT_EQ(ReadFile(dir.path() / name), text) << name << " was changed";
  }
  // Shows that a folder in the way of a file, such as "out" where the report should go, was not
  // replaced.
  for (const std::string& folder : c.folders) EXPECT_TRUE(fs::is_directory(dir.path() / folder));
  // Used where the run fails late: in data_file_exists the report has been begun before T1.R00 is
  // refused, and that part must stay on disk.
  if (!c.report_holds.empty()) {
    EXPECT_THAT(ReadFile(dir.path() / "report.txt"), HasSubstr(c.report_holds));
  }
  // Joining an absolute name to a path gives the absolute name, so "/tmp/ESC1.R00" is looked up in
  // /tmp itself, while "../ESC1.R00" is looked up beside the scratch folder. A file that was
  // already at such a place would fail the row too.
  for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
}

// The function passed last turns each row's name into the end of the test's name, so one row can
// be run by itself with a filter. GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Table, BadInputRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace rvtmatch::testing
