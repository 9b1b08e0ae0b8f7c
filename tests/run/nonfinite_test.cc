// No NaN or Infinity reaches a file or the console. A deck whose values
// lead to a number that is not finite stops at the stage where it appears,
// with a message naming the stage and the deck values behind it; a deck
// that is merely unusual runs through, every number it writes finite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A deck from records 3 to 6 and the records after the keys.
std::string Deck(const std::string& rec3, const std::string& rec4, const std::string& rec5,
                 const std::string& keys, const std::string& rest) {
  return "M6.0 TEST SCENARIO\nT1\n" + rec3 + "\n" + rec4 + "\n" + rec5 + "\n" + keys + "\n" + rest;
}

constexpr const char* kRec3 = "100.0 2.7 18.0 10.0 3.5";
constexpr const char* kRec4 = "150.0 1.0 0.6 6.0";
constexpr const char* kRec5 = "5.0 15.0 4 0.03";

// Records 10 to 15 for the 128-sample seed s.dat: factors, one pass each,
// a design spectrum, filters.
std::string SeedRecords(const std::string& factors = "-1.0 -1.0 -1.0",
                        const std::string& design = "3 0.1 0.1 1.0 0.5 10.0 0.3",
                        const std::string& filters = "0.1 -4 0.0 0") {
  return "s.dat\n  128    1     0.010(8F9.6)\n" + factors + "\n1 1\n" + design + "\n" + filters +
         "\n";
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

// A number that is not finite as any of the writers would spell it.
bool HoldsNonFinite(const std::string& text) {
  static const std::regex kToken("(^|[^A-Za-z])[-+]?(nan|inf(inity)?)([^A-Za-z]|$)",
                                 std::regex::icase);
  return std::regex_search(text, kToken);
}

struct Scenario {
  const char* name;
  std::string deck;
  std::vector<std::string> message;  // parts of the message; empty: the run succeeds
  std::string freq = kFourFrequencies;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

std::vector<Scenario> Stopping() {
  const std::string k0 = "0 0 0 0 0 3";
  const std::string k1 = "0 0 0 0 -1 3";
  return {
      {"source_spectrum_vanishes",
       Deck(kRec3, "150.0 1.0 0.6 -30", kRec5, k0, ""),
       {"the model Fourier spectrum is zero at every frequency up to 150 Hz", "MW -30",
        "in deck.dat"}},
      {"corner_frequency_vanishes",
       Deck(kRec3, "150.0 1.0 0.6 100", kRec5, k0, ""),
       {"the source corner frequency FC", "is zero", "MW 100 (records 3, 4) in deck.dat"}},
      {"medium_damping_overflows",
       Deck(kRec3, "1E-38 1.0 0.6 6.0", kRec5, k0, ""),
       {"the medium damping 1/2Q = 100 / (2 Q) is not a finite number", "Q 1e-38 (record 4)"}},
      {"spectral_level_overflows",
       Deck("3E38 2.7 18.0 10.0 3.5", kRec4, kRec5, k0, ""),
       {"the spectral level SLEVEL", "is not a finite number", "DSIGMA 3e+38"}},
      // fuzz/regressions/deck/nonfinite_deep_soil_layer: the layer's
      // transfer function overflows single precision at high frequency.
      {"deep_soft_soil_layer",
       Deck(kRec3, kRec4, kRec5, "1 0 0 0 0 3", "2.0 300 5 300 300\n2.7 3500\n"),
       {"the model Fourier spectrum is not a finite number at ", "the soil layer (records 7, 8)"}},
      {"oscillator_too_fast_for_the_moments",
       Deck(kRec3, kRec4, kRec5, k0, ""),
       {"the random-vibration estimate of pass 0 is not a finite number at the oscillator of 3e+30 "
        "Hz (line 4 of freq.dat)",
        "DAMP 5 %"},
       "     0.020\n     0.050\n     1.000\n    3.0E30\n"},
      // A magnitude of 30 gives records whose peaks the F10.4 fields of the
      // record files cannot show: refused before the file is written.
      {"magnitude_30",
       Deck(kRec3, "150.0 1.0 0.6 30", kRec5, k1, SeedRecords()),
       {"the velocity record's peak VMAX = ",
        " cm/s does not fit the F10.4 field of its file's "
        "header and the report (at most 99999.9999)",
        "FACTV -1 (record 12)"}},
      {"design_value_too_wide_for_its_field",
       Deck(kRec3, kRec4, kRec5, k1, SeedRecords("0 0 0", "2 0.1 1E5 10.0 1E5")),
       {"the design spectrum value 100000 of point 1 does not fit the F10.4 field of the report "
        "and the records (-9999.9999 to 99999.9999) in line 11 of deck.dat (deck record 14)"}},
      {"factor_too_wide_for_its_field",
       Deck(kRec3, kRec4, kRec5, k1, SeedRecords("0 2E5 0")),
       {"the normalizing factor FACTV = 200000 does not fit the F10.4 field", "(deck record 12)"}},
      {"output_filter_corner_vanishes",
       Deck(kRec3, kRec4, kRec5, k1,
            SeedRecords("0 0 0", "3 0.1 0.1 1.0 0.5 10.0 0.3", "1E-38 -20 1E-38 20")),
       {"the time-domain synthesis gives a value that is not a finite number in the acceleration "
        "record",
        "FC1 1e-38, NF1 -20"}},
  };
}

std::vector<Scenario> Unusual() {
  const std::string k1 = "0 0 0 0 -1 3";
  return {
      {"magnitude_9_5", Deck(kRec3, "150.0 1.0 0.6 9.5", kRec5, k1, SeedRecords()), {}},
      {"damping_60_percent", Deck(kRec3, kRec4, "60.0 15.0 4 0.03", k1, SeedRecords()), {}},
      {"distance_30000_km", Deck("100.0 2.7 3E4 10.0 3.5", kRec4, kRec5, "0 0 0 0 0 3", ""), {}},
      {"quality_factor_1e30", Deck(kRec3, "1E30 1.0 0.6 6.0", kRec5, k1, SeedRecords()), {}},
      // The largest factors and design values that the F10.4 fields of the
      // report and the records show.
      {"largest_factors_and_design_values",
       Deck(kRec3, kRec4, kRec5, "0 1 0 0 -1 3",
            "2 0.1 1E10 100 1E10\n" + SeedRecords("99999 99999 99999", "2 0.1 99999 10.0 99999")),
       {}},
      {"smallest_factors_and_design_values",
       Deck(kRec3, kRec4, kRec5, "0 1 0 0 -1 3",
            "2 0.1 1E-10 100 1E-10\n" +
                SeedRecords("1E-10 1E-10 -1E-10", "-2 0.1 1E-10 10.0 1E-10")),
       {}},
      {"filters_that_leave_nothing",
       Deck(kRec3, kRec4, kRec5, k1,
            SeedRecords("0 0 0", "3 0.1 0.1 1.0 0.5 10.0 0.3", "3E38 -4 3E38 4")),
       {}},
      {"oscillator_just_within_the_sub_step_bound",
       Deck(kRec3, kRec4, kRec5, k1, SeedRecords()),
       {},
       "     0.020\n     0.050\n     1.000\n  9999.000\n"},
  };
}

// Runs the scenario with every output asked for; returns the run's result
// and checks that nothing written holds a number that is not finite.
RunResult RunAndCheckOutputs(const Scenario& s) {
  ScratchDir dir(s.name);
  WriteFile(dir.path() / "deck.dat", s.deck);
  WriteFile(dir.path() / "freq.dat", s.freq);
  WriteFile(dir.path() / "s.dat", kSeed);
  const RunResult r = RunProgram(
      dir.path(), {"--plot", "--csv", "--summary", "deck.dat", "report.txt", "freq.dat"});
  EXPECT_FALSE(HoldsNonFinite(r.out)) << r.out;
  EXPECT_FALSE(HoldsNonFinite(r.err)) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / "report.txt"));
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(HoldsNonFinite(ReadFile(entry.path()))) << name;
    EXPECT_THAT(name, ::testing::Not(HasSubstr(".partial-")));
  }
  return r;
}

class StoppingDeck : public ::testing::TestWithParam<Scenario> {};

TEST_P(StoppingDeck, StopsAtTheStageWithOneMessageAndWritesNoNonFiniteNumber) {
  const Scenario& s = GetParam();
  const RunResult r = RunAndCheckOutputs(s);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  for (const std::string& part : s.message) EXPECT_THAT(r.err, HasSubstr(part));
}

INSTANTIATE_TEST_SUITE_P(Table, StoppingDeck, ::testing::ValuesIn(Stopping()),
                         [](const auto& info) { return std::string(info.param.name); });

class UnusualDeck : public ::testing::TestWithParam<Scenario> {};

TEST_P(UnusualDeck, RunsThroughAndWritesFiniteNumbersOnly) {
  const RunResult r = RunAndCheckOutputs(GetParam());
  EXPECT_EQ(r.status, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, UnusualDeck, ::testing::ValuesIn(Unusual()),
                         [](const auto& info) { return std::string(info.param.name); });

// A ratio line whose denominator is a zero peak says which ratio is printed
// as 0 (the velocity's warning once read "the peak of the velocity (AMAX *
// DMAX / (VMAX * VMAX) printed as 0) record is zero").
TEST(ZeroPeaks, TheWarningsNameTheRecordAndTheRatioPrintedAsZero) {
  const Scenario s{"zero_peaks",
                   Deck(kRec3, kRec4, kRec5, "0 0 0 0 -1 3",
                        SeedRecords("0 0 0", "3 0.1 0.1 1.0 0.5 10.0 0.3", "3E38 -4 3E38 4")),
                   {}};
  const RunResult r = RunAndCheckOutputs(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.err, HasSubstr("rvtmatch: warning: the peak of the acceleration record is zero; "
                               "VMAX / AMAX is printed as 0\n"));
  EXPECT_THAT(r.err, HasSubstr("rvtmatch: warning: the peak of the velocity record is zero; "
                               "AMAX * DMAX / (VMAX * VMAX) is printed as 0\n"));
}

}  // namespace
}  // namespace rvtmatch::testing
