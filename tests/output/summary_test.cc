#include "output/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rvtmatch {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SpectralRatios, DividesEntryByEntryAndLeavesZeroTargetsUndefined) {
  const std::vector<float> value = {0.2f, 0.5f, 0.3f, 9.0f};
  const std::vector<float> target = {0.25f, 0.5f, 0.0f};
  const std::vector<float> ratio = SpectralRatios(value, target);
  ASSERT_EQ(ratio.size(), 3u) << "the shorter array gives the length";
  EXPECT_EQ(ratio[0], 0.2f / 0.25f);
  EXPECT_EQ(ratio[1], 1.0f);
  EXPECT_TRUE(std::isnan(ratio[2]));
  EXPECT_TRUE(SpectralRatios({}, target).empty());
}

struct StatsCase {
  const char* what;
  std::vector<float> freq;
  std::vector<float> ratio;
  MatchStats expected;
};

TEST(MatchStatistics, CountsTheOscillatorsInTheWindowAndTheBand) {
  const StatsCase cases[] = {
      {"window edges are inside, oscillators beyond them are not",
       {0.1f, 0.2f, 1.0f, 30.0f, 35.0f},
       {5.0f, 1.0f, 1.2f, 0.95f, 0.1f},
       {3, 0.2f, 30.0f, 0.95f, 1.2f, (1.0 + 1.2 + 0.95) / 3.0, 0, 0, 0}},
      {"band edges are inside, beyond them below and above",
       {1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
       {0.9f, 1.3f, 0.89f, 1.31f, 0.5f},
       {5, 1.0f, 5.0f, 0.5f, 1.31f, (0.9 + 1.3 + 0.89 + 1.31 + 0.5) / 5.0, 2, 1, 0}},
      {"a list narrower than the window is taken whole",
       {2.0f, 3.0f},
       {1.0f, 1.1f},
       {2, 2.0f, 3.0f, 1.0f, 1.1f, 1.05, 0, 0, 0}},
      {"undefined ratios are counted apart",
       {1.0f, 2.0f, 3.0f},
       {kNaN, 1.1f, kNaN},
       {1, 2.0f, 2.0f, 1.1f, 1.1f, 1.1, 0, 0, 2}},
      {"no oscillator in the window", {40.0f, 50.0f}, {1.0f, 1.0f}, {}},
  };
  // The mean is summed in double from float ratios; the expected sums above
  // are of the double-rounded decimals, which differ by float rounding.
  constexpr double kMeanTol = 1e-7;
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MatchStats s = MatchStatistics(c.freq, c.ratio);
    EXPECT_EQ(s.count, c.expected.count);
    EXPECT_EQ(s.first_hz, c.expected.first_hz);
    EXPECT_EQ(s.last_hz, c.expected.last_hz);
    EXPECT_EQ(s.min, c.expected.min);
    EXPECT_EQ(s.max, c.expected.max);
    EXPECT_NEAR(s.mean, c.expected.mean, kMeanTol);
    EXPECT_EQ(s.below, c.expected.below);
    EXPECT_EQ(s.above, c.expected.above);
    EXPECT_EQ(s.undefined, c.expected.undefined);
  }
}

TEST(MatchStatistics, HonoursAnotherWindowAndBand) {
  const std::vector<float> freq = {1.0f, 2.0f, 3.0f};
  const std::vector<float> ratio = {0.7f, 1.0f, 1.6f};
  const MatchStats s = MatchStatistics(freq, ratio, {1.5f, 3.0f, 0.8f, 1.5f});
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(s.below, 0);
  EXPECT_EQ(s.above, 1);
}

RunResults MatchedRun() {
  RunResults r;
  r.title = "M6.5 AT 25 KM";
  r.MW = 6.5f;
  r.R = 24.99f;
  r.DSIGMA = 100.0f;
  r.synthesis = true;
  r.has_target = true;
  r.seed = "/data/seeds/M675-NF.DAT";
  r.PKA = 0.1419f;
  r.PKV = 17.9876f;
  r.PKD = 5.6749f;
  r.acc = {0.1f};
  r.vel = {1.0f};
  r.dis = {1.0f};
  r.files = {"report.txt", "EX65.R03", "EX65.svg"};
  return r;
}

TEST(SummaryText, ShowsScenarioSeedPeaksMatchAndFiles) {
  MatchStats s;
  s.count = 48;
  s.first_hz = 0.209f;
  s.last_hz = 29.529f;
  s.min = 0.8779f;
  s.max = 1.2214f;
  s.mean = 1.0217;
  s.below = 2;
  const std::string expected =
      "Summary of the run: M6.5 AT 25 KM\n"
      "  scenario      MW 6.50, hypocentral distance 24.99 km, stress drop 100.0 bar\n"
      "  seed          /data/seeds/M675-NF.DAT\n"
      "  output peaks  PGA 0.1419 g, PGV 17.9876 cm/s, PGD 5.6749 cm\n"
      "                (PGV, PGD of the records written: periodic syntheses of the matched "
      "spectrum)\n"
      "  from rest     acceleration record integrated from rest ends at 0.01234 cm/s, -215.7 cm\n"
      "                (not baseline corrected; --baseline corrects it)\n"
      "  match         time-domain SA / target over 48 oscillators from 0.209 to 29.53 Hz:\n"
      "                smallest 0.8779, largest 1.2214, mean 1.0217; 2 outside 0.9 to 1.3 "
      "(2 below, 0 above)\n"
      "  files         report.txt EX65.R03 EX65.svg\n";
  RunResults r = MatchedRun();
  r.rest_end_velocity = 0.012341;
  r.rest_end_displacement = -215.74;
  EXPECT_EQ(SummaryText(r, s), expected);
}

TEST(SummaryText, SaysThatBaselineCorrectedRecordsAreIntegralsFromRest) {
  RunResults r = MatchedRun();
  r.baseline = true;
  r.baseline_change = 0.000147;
  r.rest_end_velocity = -3.3e-7;
  r.rest_end_displacement = 1.7e-5;
  const std::string text = SummaryText(r, {});
  EXPECT_NE(text.find("(PGV, PGD of the records written: integrals from rest of the acceleration "
                      "record)"),
            std::string::npos);
  EXPECT_NE(text.find("  from rest     acceleration record integrated from rest ends at -3.3e-07 "
                      "cm/s, 1.7e-05 cm\n                (baseline corrected; largest change of a "
                      "sample 0.000147 g)\n"),
            std::string::npos);
}

TEST(SummaryText, SaysWhatARunWithoutRecordsOrDesignSpectrumLacks) {
  RunResults r = MatchedRun();
  r.vel.clear();
  r.dis.clear();
  r.has_target = false;
  std::string text = SummaryText(r, {});
  EXPECT_NE(text.find("PGA 0.1419 g, PGV not written, PGD not written"), std::string::npos);
  EXPECT_NE(text.find("match         no design spectrum was read"), std::string::npos);

  r.synthesis = false;
  PEAKS last;
  last.AMAX = 0.0704f;
  last.VMAX = 8.9819f;
  r.passes = {PEAKS{}, last};
  text = SummaryText(r, {});
  EXPECT_NE(text.find("seed          none (no synthesis)"), std::string::npos);
  EXPECT_NE(
      text.find("no time histories; random-vibration estimates PGA 0.0704 g, PGV 8.9819 cm/s"),
      std::string::npos);

  r = MatchedRun();
  r.kind = SpectrumKind::kSv;
  text = SummaryText(r, {});
  EXPECT_NE(text.find("no listed oscillator with a design value from 0.2 to 30 Hz"),
            std::string::npos);
}

}  // namespace
}  // namespace rvtmatch
