/*
 * Checks the chain from a computed spectrum and its target to the printed summary of a run.
 * SpectralRatios divides the two, MatchStatistics reduces the ratios and their frequencies to a
 * MatchStats, optionally within a MatchWindow, and SummaryText prints that together with a
 * RunResults. The text tests fill MatchStats by hand or leave it empty, so they do not depend on
 * the first two steps. They compare wording and number formats literally, so a change of the
 * summary's layout has to be made here too.
 */
#include "output/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rvtmatch {
namespace {

// Stands for a ratio without a usable target. NaN is not equal to itself, so such entries are
// checked with std::isnan and not with EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SpectralRatios, DividesEntryByEntryAndLeavesZeroTargetsUndefined) {
  // The fourth value has no partner in target and must be dropped; the third meets a target of 0
  // and must give NaN, not infinity.
  const std::vector<float> value = {0.2f, 0.5f, 0.3f, 9.0f};
  const std::vector<float> target = {0.25f, 0.5f, 0.0f};
  const std::vector<float> ratio = SpectralRatios(value, target);
  ASSERT_EQ(ratio.size(), 3u) << "the shorter array gives the length";
  // Exact equality is fair here, because the expected value is the same float division.
  EXPECT_EQ(ratio[0], 0.2f / 0.25f);
  EXPECT_EQ(ratio[1], 1.0f);
  EXPECT_TRUE(std::isnan(ratio[2]));
  EXPECT_TRUE(SpectralRatios({}, target).empty());
}

// The rows fill MatchStats by position, so a change in the order of its members changes their
// meaning. The two frequency lists at the end stay empty and are not compared in the loop; the
// next test covers them.
struct StatsCase {
  const char* what;
  std::vector<float> freq;
  std::vector<float> ratio;
  MatchStats expected;
};

TEST(MatchStatistics, CountsEveryListedOscillatorAndTheBand) {
  const StatsCase cases[] = {
      {"every oscillator counts by default, however high or low",
       {0.1f, 0.2f, 1.0f, 30.0f, 50.0f},
       {1.0f, 1.0f, 1.2f, 0.95f, 1.25f},
       {5, 0.1f, 50.0f, 0.95f, 1.25f, (1.0 + 1.0 + 1.2 + 0.95 + 1.25) / 5.0, 0, 0, 0, {}, {}}},
      {"band edges are inside, beyond them below and above",
       {1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
       {0.9f, 1.3f, 0.89f, 1.31f, 0.5f},
       {5, 1.0f, 5.0f, 0.5f, 1.31f, (0.9 + 1.3 + 0.89 + 1.31 + 0.5) / 5.0, 2, 1, 0, {}, {}}},
      {"undefined ratios are counted apart",
       {1.0f, 2.0f, 3.0f},
       {kNaN, 1.1f, kNaN},
       {1, 2.0f, 2.0f, 1.1f, 1.1f, 1.1, 0, 0, 2, {}, {}}},
      {"no oscillator", {}, {}, {}},
  };
  // The mean is summed in double from float ratios; the expected sums above
  // are of the double-rounded decimals, which differ by float rounding.
  constexpr double kMeanTol = 1e-7;
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a window the default band applies: in the second row 0.9 and 1.3 are inside, 0.89
    // and 0.5 are below and 1.31 is above, which gives the counts 2 and 1.
    const MatchStats s = MatchStatistics(c.freq, c.ratio);
    EXPECT_EQ(s.count, c.expected.count);
    // First and last frequency leave out undefined ratios: in the third row the list runs from 1
    // to 3 Hz, but only 2 Hz has a ratio, so both are 2.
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

TEST(MatchStatistics, NamesTheFrequenciesBelowAndAboveTheBand) {
  // A record 1.25 times the target from 30 to 50 Hz is inside; 1.31 is not.
  const std::vector<float> freq = {0.5f, 1.0f, 10.0f, 30.0f, 40.0f, 50.0f};
  // 0.85 and 0.8 fall below 0.9, at 0.5 and 10 Hz; 1.31 and 1.4 lie above 1.3, at 40 and 50 Hz.
  // The lists must keep the order of the input.
  const std::vector<float> ratio = {0.85f, 1.0f, 0.8f, 1.25f, 1.31f, 1.4f};
  const MatchStats s = MatchStatistics(freq, ratio);
  EXPECT_EQ(s.below_hz, (std::vector<float>{0.5f, 10.0f}));
  EXPECT_EQ(s.above_hz, (std::vector<float>{40.0f, 50.0f}));
  EXPECT_EQ(s.below, 2);
  EXPECT_EQ(s.above, 2);
}

TEST(MatchStatistics, LimitsTheCheckToAPeriodRangeWithItsEdges) {
  // Periods 2, 1, 0.5, 0.2 and 0.1 s; 0.2 to 1 s takes in 1, 2 and 5 Hz.
  const std::vector<float> freq = {0.5f, 1.0f, 2.0f, 5.0f, 10.0f};
  // The entries at 0.5 and 10 Hz are far below the band on purpose: if the window let them in,
  // count and below would both change.
  const std::vector<float> ratio = {0.7f, 1.0f, 1.6f, 1.1f, 0.2f};
  MatchWindow w;
  // The window is in seconds and the frequencies are in Hz, so the shortest period sets the
  // highest frequency: 0.2 s is 5 Hz and 1 s is 1 Hz, and both edges count.
  w.tmin_s = 0.2;
  w.tmax_s = 1.0;
  const MatchStats s = MatchStatistics(freq, ratio, w);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.first_hz, 1.0f);
  EXPECT_EQ(s.last_hz, 5.0f);
  EXPECT_EQ(s.below, 0);
  EXPECT_EQ(s.above_hz, (std::vector<float>{2.0f}));
  // The same window with a wider band: 1.6 at 2 Hz was above 1.3 but is within 1.7.
  w.band_lo = 0.8f;
  w.band_hi = 1.7f;
  EXPECT_EQ(MatchStatistics(freq, ratio, w).above, 0) << "another band";
}

// A run with a synthesis, a target and all three records, from which the text tests start. One
// sample is enough for acc, vel and dis, since the peaks printed are the PKA, PKV and PKD set
// here.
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
  // 1.2531 appears as 1.253 and 29.529 above as 29.53: frequencies are printed to four significant
  // digits.
  s.below_hz = {0.209f, 1.2531f};
  const std::string expected =
      "Summary of the run: M6.5 AT 25 KM\n"
      "  scenario      MW 6.50, hypocentral distance 24.99 km, stress drop 100.0 bar\n"
      "  seed          /data/seeds/M675-NF.DAT\n"
      "  output peaks  PGA 0.1419 g, PGV 17.9876 cm/s, PGD 5.6749 cm\n"
      "                (PGV, PGD of the records written: periodic syntheses of the matched "
      "spectrum)\n"
      "  from rest     acceleration record integrated from rest ends at 0.01234 cm/s, -215.7 cm\n"
      "                (not baseline corrected; --baseline corrects it)\n"
      "  seed kept     5-95 % duration seed 6.712 s, record 27.051 s\n"
      "                Arias intensity seed 0.3127 m/s, record 1.046 m/s\n"
      "                largest gap of the normalised Husid curves 0.321 (seed phase only; "
      "--preserve-seed keeps its envelope)\n"
      "  match         time-domain SA / target over all 48 listed oscillators, 0.209 to 29.53 Hz:\n"
      "                smallest 0.8779, largest 1.2214, mean 1.0217; 2 outside 0.9 to 1.3 "
      "(2 below, 0 above)\n"
      "                below 0.9 at 0.209, 1.253 Hz\n"
      "  files         report.txt EX65.R03 EX65.svg\n";
  RunResults r = MatchedRun();
  // These values carry more digits than the summary shows, so the rounding is tested as well:
  // 0.012341 becomes 0.01234, -215.74 becomes -215.7 and 27.0513 becomes 27.051.
  r.rest_end_velocity = 0.012341;
  r.rest_end_displacement = -215.74;
  r.seed_duration = 6.7124;
  r.record_duration = 27.0513;
  r.seed_arias = 0.31274;
  r.record_arias = 1.04612;
  r.husid_gap = 0.32103;
  EXPECT_EQ(SummaryText(r, s), expected);
}

TEST(SummaryText, SaysThatBaselineCorrectedRecordsAreIntegralsFromRest) {
  RunResults r = MatchedRun();
  // The flag changes two notes, the one on how PGV and PGD arise and the one under the from-rest
  // line, which then gives baseline_change.
  r.baseline = true;
  r.baseline_change = 0.000147;
  // Tiny end values must stay visible, in exponent form, rather than be rounded to zero.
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
  // Empty velocity and displacement records make the summary say "not written", even though PKV
  // and PKD still hold numbers.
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
  // The estimates must come from the last pass; the first one is left at its defaults, so taking
  // it would not give 0.0704 and 8.9819.
  r.passes = {PEAKS{}, last};
  text = SummaryText(r, {});
  EXPECT_NE(text.find("seed          none (no synthesis)"), std::string::npos);
  EXPECT_NE(
      text.find("no time histories; random-vibration estimates PGA 0.0704 g, PGV 8.9819 cm/s"),
      std::string::npos);

  // Starts again from the full run, since the changes above would otherwise carry over. The run
  // has a target here, but the statistics passed are empty, which calls for a different message
  // from a missing design spectrum.
  r = MatchedRun();
  r.kind = SpectrumKind::kSv;
  text = SummaryText(r, {});
  EXPECT_NE(text.find("match         no listed oscillator with a design value\n"),
            std::string::npos);
}

TEST(SummaryText, NamesThePeriodRangeAndWrapsALongListOfFrequencies) {
  MatchWindow w;
  w.tmin_s = 0.2;
  w.tmax_s = 3.0;
  MatchStats s;
  s.count = 30;
  s.first_hz = 0.34f;
  s.last_hz = 5.0f;
  s.min = 0.5f;
  s.max = 1.0f;
  s.mean = 0.8;
  // Gives 0.34, 0.54 and so on up to 0.34 + 19 * 0.2 = 4.14 Hz, too many for one line.
  for (int k = 0; k < 20; ++k) s.below_hz.push_back(0.34f + 0.2f * static_cast<float>(k));
  s.below = 20;
  const std::string text = SummaryText(MatchedRun(), s, w);
  EXPECT_NE(text.find("time-domain SA / target over 30 oscillators, periods 0.2 to 3 s (0.34 to 5 "
                      "Hz):\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n                below 0.9 at 0.34, 0.54, 0.74,"), std::string::npos)
      << text;
  EXPECT_NE(text.find(", 4.14 Hz\n"), std::string::npos) << text;
  // The list of frequencies wraps within 100 columns.
  size_t start = text.find("                below");
  const size_t stop = text.find("  files");
  // start is the beginning of the current line and end its line break. The break just before the
  // files line still lies below stop, so the last line of the list is measured too.
  for (size_t end = text.find('\n', start); end < stop; end = text.find('\n', start)) {
    EXPECT_LE(end - start, 100u) << "a line of the list: " << text.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace rvtmatch
