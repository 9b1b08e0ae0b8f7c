// Seeds that cannot give a matched record its phase are refused before the
// run computes anything with them; a seed whose energy is a pulse is
// accepted with a warning.
#include "run/seed_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A deck that synthesises from the seed s.dat of `count` samples at 0.01 s,
// without matching passes.
std::string SeedDeck(int count) {
  char record11[64];
  std::snprintf(record11, sizeof record11, "%5d    1     0.010(8F9.6)", count);
  return std::string("M6.0 TEST SCENARIO\nT1\n100.0 2.7 18.0 10.0 3.5\n150.0 1.0 0.6 6.0\n") +
         "5.0 15.0 4 0.03\n0 0 0 0 -1 0\ns.dat\n" + record11 + "\n0.0 0.0 0.0\n0 0\n0.0 0 0.0 0\n";
}

// A seed file: one header line, then the samples eight to a line in F9.6.
std::string SeedFile(const std::vector<float>& samples) {
  std::string text = "SEED\n";
  char field[16];
  for (size_t j = 0; j < samples.size(); ++j) {
    std::snprintf(field, sizeof field, "%9.6f", static_cast<double>(samples[j]));
    text += field;
    if (j % 8 == 7 || j + 1 == samples.size()) text += "\n";
  }
  return text;
}

// A record-like seed: a decaying sine of a few cycles a second.
std::vector<float> Wavy(int count) {
  std::vector<float> s(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    s[static_cast<size_t>(j)] = static_cast<float>(0.1 * std::sin(0.37 * j) * std::exp(-j / 400.0));
  }
  return s;
}

struct SeedCase {
  const char* name;
  std::vector<float> samples;
  std::string message;  // the refusal; empty when the run goes through
};

std::vector<float> Constant(int count, float value) {
  return std::vector<float>(static_cast<size_t>(count), value);
}

class SeedThatCannotServe : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedThatCannotServe, IsRefusedWithAMessageNamingTheSeedAndWhatItLacks) {
  const SeedCase& c = GetParam();
  ScratchDir dir(c.name);
  WriteFile(dir.path() / "deck.dat", SeedDeck(static_cast<int>(c.samples.size())));
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  WriteFile(dir.path() / "s.dat", SeedFile(c.samples));
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("rvtmatch: the seed accelerogram 's.dat' (deck record 11) "));
  EXPECT_THAT(r.err, HasSubstr(c.message));
  EXPECT_FALSE(fs::exists(dir.path() / "T1.A00")) << "no record is written";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeedThatCannotServe,
    ::testing::Values(
        SeedCase{"zeros", Constant(512, 0.0f), "has no phase to give: all its 512 samples are 0"},
        SeedCase{"constant", Constant(512, 0.25f),
                 "has no phase to give: all its 512 samples are 0.25"},
        SeedCase{"one_sample", Constant(1, 0.1f), "has no phase to give: all its 1 samples"},
        // The slowest oscillator listed is 1 Hz: one period is 100 samples.
        SeedCase{"four_samples",
                 {0.1f, -0.2f, 0.3f, -0.1f},
                 "is too short: its 4 samples at DT = 0.01 s last 0.04 s, less than the period "
                 "1 s of the oscillator of 1 Hz (line 3 of freq.dat); the run needs at least 100 "
                 "samples"},
        SeedCase{"ninety_nine_samples", Wavy(99), "the run needs at least 100 samples"}),
    [](const ::testing::TestParamInfo<SeedCase>& info) { return std::string(info.param.name); });

TEST(SeedChecks, ASeedOfExactlyOnePeriodOfTheSlowestOscillatorServes) {
  ScratchDir dir("seed_one_period");
  WriteFile(dir.path() / "deck.dat", SeedDeck(100));
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  WriteFile(dir.path() / "s.dat", SeedFile(Wavy(100)));
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("energy")));
}

TEST(SeedChecks, ASeedWhoseEnergyIsOneSpikeRunsWithAWarning) {
  ScratchDir dir("seed_spike");
  std::vector<float> samples = Constant(400, 0.0f);
  for (size_t j = 0; j < samples.size(); ++j) samples[j] = j % 2 == 0 ? 0.001f : -0.001f;
  samples[200] = 0.5f;
  WriteFile(dir.path() / "deck.dat", SeedDeck(400));
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  WriteFile(dir.path() / "s.dat", SeedFile(samples));
  const RunResult r = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("rvtmatch: warning: the seed accelerogram 's.dat' (deck record 11) "
                               "holds 99 % of its energy in its 4 largest samples: the matched "
                               "record takes the phase of that pulse\n"));
}

struct ShareCase {
  std::vector<float> samples;
  int32_t count;
  double share;
};

TEST(EnergyShareOfLargest, IsTheShareOfTheSumOfSquaresInTheLargestSamples) {
  // Exact in double: small integers and their squares.
  const ShareCase cases[] = {
      {{0.0f, 3.0f, 0.0f, 0.0f}, 1, 1.0},
      {{1.0f, -1.0f, 1.0f, -1.0f}, 1, 0.25},
      {{1.0f, -2.0f, 1.0f, 0.0f}, 1, 4.0 / 6.0},
      {{1.0f, -2.0f, 1.0f, 0.0f}, 2, 5.0 / 6.0},
      {{0.0f, 0.0f}, 1, 0.0},
  };
  for (const ShareCase& c : cases) {
    EXPECT_EQ(
        EnergyShareOfLargest(c.samples.data(), static_cast<int32_t>(c.samples.size()), c.count),
        c.share);
  }
}

// The samples of a built-in seed file: ten header lines, then (5E15.7).
std::vector<float> CatalogueSamples(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  for (int i = 0; i < 10; ++i) std::getline(in, line);
  std::vector<float> samples;
  float x = 0.0f;
  while (in >> x) samples.push_back(x);
  return samples;
}

TEST(SeedEnergyWarning, NoBuiltInSeedIsAPulse) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(SourceDir() / "data" / "seeds")) {
    if (e.path().extension() != ".DAT") continue;
    ++files;
    const std::vector<float> samples = CatalogueSamples(e.path());
    MAINVARS mv;
    mv.KEY5 = 1;
    mv.SEEDPATH = e.path().filename().string();
    TMDATA tm;
    tm.NPIA = static_cast<int32_t>(samples.size());
    std::copy(samples.begin(), samples.end(), tm.ACC.begin());
    EXPECT_EQ(SeedEnergyWarning(mv, tm), "") << mv.SEEDPATH;
  }
  EXPECT_EQ(files, 12);
}

}  // namespace
}  // namespace rvtmatch::testing
