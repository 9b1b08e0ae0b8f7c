// Matched records that keep the seed's character: with --preserve-seed the
// record written keeps the seed's 5-95 % duration and build-up (its
// normalised Husid curve), still meets the design spectrum closely, and with
// --baseline rests at both ends; the summary reports what the match cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "record_decks.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace preserve_seed_runs {

namespace fs = std::filesystem;

using record_decks::Case;
using record_decks::Deck;
using record_decks::Duration;
using record_decks::FromRest;
using record_decks::HistorySamples;
using record_decks::HusidGap;
using record_decks::Integrate;
using record_decks::OnlyFile;
using record_decks::PeakOf;
using record_decks::SeedSamples;

struct Figures {
  double duration_ratio = 0.0, husid_gap = 0.0;
  double lowest = 1e9, highest = 0.0, rms_ln = 0.0;
  double end_v = 0.0, end_d = 0.0;  // end of the record from rest, of its peaks
};

// The ratios of the time-domain listing over the oscillators from 0.05 to 5 s.
void MatchFigures(const fs::path& listing_file, Figures& f) {
  std::istringstream listing(ReadFile(listing_file));
  std::string line;
  double sum = 0.0;
  int rows = 0;
  while (std::getline(listing, line)) {
    std::istringstream fields(line);
    double hz, fas, paa, prv, tsv, sprat;
    if (!(fields >> hz >> fas >> paa >> prv >> tsv >> sprat)) continue;
    if (hz < 0.2 - 1e-6 || hz > 20.0 + 1e-6) continue;
    const double ratio = paa / tsv;
    f.lowest = std::min(f.lowest, ratio);
    f.highest = std::max(f.highest, ratio);
    sum += std::log(ratio) * std::log(ratio);
    ++rows;
  }
  EXPECT_GT(rows, 50);
  f.rms_ln = std::sqrt(sum / std::max(rows, 1));
}

// The figures reached on every case: the frequency-domain passes leave the
// ratios about as far from 1 as the default run's (measured on these cases:
// 0.815 to 1.154, rms of ln 0.039 to 0.074); the wavelet corrections that
// follow, on a dense grid, bring them within 0.90 to 1.11, rms of ln 0.021
// to 0.029 but on one case.
constexpr double kLowestRatio = 0.90;
constexpr double kHighestRatio = 1.15;
constexpr double kRmsLnRatio = 0.035;
// The recorded Chino Hills component with the code-shaped spectrum, where the
// dense matching stalls (see the dense-match test): 0.039 and 0.893 measured.
constexpr double kRmsLnRatioStalled = 0.04;
constexpr double kLowestRatioStalled = 0.88;
constexpr double kWorstHusidGap = 0.15;
// And as medians over the cases.
constexpr double kMedianDurationRatio = 1.1;
constexpr double kMedianHusidGap = 0.08;
// At rest, as --baseline promises on the samples written.
constexpr double kEndVelocityOfPeak = 1e-3;
constexpr double kEndDisplacementOfPeak = 5e-3;
// The summary's figures against the independent ones of the files: three
// decimals printed, the test's duration taken to the nearest sample (5 ms).
constexpr double kSummaryDuration = 0.006;
constexpr double kSummaryGap = 0.002;

Figures RunCase(const Case& c, const fs::path& seeds) {
  ScratchDir dir(std::string("preserve-") + c.name);
  WriteFile(dir.path() / "deck.dat", Deck(c));
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  const std::string peer = "RSN8883_14383980_13849090.AT2";
  if (c.named_seed) fs::copy_file(TestDataDir() / "peer" / peer, dir.path() / peer);
  const RunResult run = RunProgram(dir.path(), {"--preserve-seed", "--baseline", "--summary",
                                                "deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The match is judged below at the listed oscillators, with this test's
  // figures; the dense-match warning (ordinates between and beyond them) is
  // not one of them.
  EXPECT_EQ(WithoutDenseMatchWarning(run.err).find("warning"), std::string::npos) << run.err;

  double DT = 0.0;
  const std::vector<double> a = HistorySamples(OnlyFile(dir.path(), "CASE.A"), &DT);
  std::smatch m;
  const bool has_seed = std::regex_search(run.out, m, std::regex("  seed +(\\S+)"));
  EXPECT_TRUE(has_seed) << run.out;
  const std::vector<double> seed =
      c.named_seed
          ? SeedSamples(dir.path() / peer, 4, 16396)
          : SeedSamples(seeds / fs::path(has_seed ? m[1].str() : "").filename(), 10, 1u << 20);
  Figures f;
  const double seed_duration = Duration(seed, DT), record_duration = Duration(a, DT);
  f.duration_ratio = record_duration / seed_duration;
  f.husid_gap = HusidGap(seed, a);
  MatchFigures(OnlyFile(dir.path(), "CASE.S"), f);
  const FromRest rest = Integrate(a, DT);
  f.end_v = std::fabs(rest.v.back()) / PeakOf(rest.v);
  f.end_d = std::fabs(rest.d.back()) / PeakOf(rest.d);

  const std::regex figures(
      "5-95 % duration seed ([0-9.]+) s, record ([0-9.]+) s\n +Arias intensity seed [0-9.e+-]+ "
      "m/s, record [0-9.e+-]+ m/s\n +largest gap of the normalised Husid curves ([0-9.]+) \\(seed "
      "envelope kept by --preserve-seed\\)");
  EXPECT_TRUE(std::regex_search(run.out, m, figures)) << run.out;
  if (!m.empty()) {
    EXPECT_NEAR(std::stod(m[1]), seed_duration, kSummaryDuration);
    EXPECT_NEAR(std::stod(m[2]), record_duration, kSummaryDuration);
    EXPECT_NEAR(std::stod(m[3]), f.husid_gap, kSummaryGap);
  }
  const std::string report = ReadFile(dir.path() / "report.txt");
  EXPECT_NE(report.find("MATCHED KEEPING THE SEED'S ENERGY ENVELOPE"), std::string::npos);
  return f;
}

double Median(std::vector<double> x) {
  std::sort(x.begin(), x.end());
  const size_t n = x.size();
  return n % 2 == 1 ? x[n / 2] : 0.5 * (x[n / 2 - 1] + x[n / 2]);
}

TEST(PreserveSeed, RecordsKeepTheSeedsDurationAndBuildUpAndMatchTheTargetAtRest) {
  const Case cases[] = {
      {"code_M6NF", true, 6.0, 20.0, false},         {"code_M675NF", true, 6.75, 20.0, false},
      {"code_M75FF", true, 7.6, 79.0, false},        {"code_M5NF", true, 5.0, 10.0, false},
      {"code_named", true, 6.5, 30.0, true},         {"scenario_M6NF", false, 6.0, 20.0, false},
      {"scenario_M675NF", false, 6.75, 20.0, false}, {"scenario_M75FF", false, 7.6, 79.0, false},
      {"scenario_M5NF", false, 5.0, 10.0, false},    {"scenario_named", false, 6.5, 30.0, true}};
  const fs::path seeds = fs::path(RVTMATCH_BINARY).parent_path() / "seeds";
  std::vector<double> ratios, gaps;
  std::ostringstream table;
  table << std::fixed << std::setprecision(3)
        << "case              duration  Husid gap  lowest  highest  rms ln  end v    end d\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Figures f = RunCase(c, seeds);
    table << std::left << std::setw(18) << c.name << std::right << std::setw(8) << f.duration_ratio
          << std::setw(11) << f.husid_gap << std::setw(8) << f.lowest << std::setw(9) << f.highest
          << std::setw(8) << f.rms_ln << std::scientific << std::setprecision(1) << std::setw(9)
          << f.end_v << std::setw(9) << f.end_d << std::fixed << std::setprecision(3) << "\n";
    ratios.push_back(f.duration_ratio);
    gaps.push_back(f.husid_gap);
    EXPECT_LE(f.husid_gap, kWorstHusidGap);
    const bool stalled = std::string(c.name) == "code_named";
    EXPECT_GE(f.lowest, stalled ? kLowestRatioStalled : kLowestRatio);
    EXPECT_LE(f.highest, kHighestRatio);
    EXPECT_LE(f.rms_ln, stalled ? kRmsLnRatioStalled : kRmsLnRatio);
    EXPECT_LT(f.end_v, kEndVelocityOfPeak);
    EXPECT_LT(f.end_d, kEndDisplacementOfPeak);
  }
  EXPECT_LE(Median(ratios), kMedianDurationRatio);
  EXPECT_LE(Median(gaps), kMedianHusidGap);
  std::cout << table.str();
}

}  // namespace preserve_seed_runs
}  // namespace rvtmatch::testing
