// Two recorded horizontal components matched together (--pair) judged as a
// reviewer judges a pair: the RotD100 and RotD50 of the two acceleration
// records written, computed here independently (the exact response to
// ground acceleration linear between samples, in double, rotated over 180
// angles) at 100 points a decade, against the design spectrum; the pair's
// character (polarisation, correlation of its components) against the seed
// pair's; both components at rest; the files, the report and the summary
// carrying both components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dense_spectrum.h"
#include "record_deck_text.h"
#include "record_decks.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace pair_runs {

namespace fs = std::filesystem;

constexpr double kDamping = 0.05;
constexpr double kPerDecade = 100.0;
constexpr double kBandLow = 0.2, kBandHigh = 20.0;  // 0.05-5 s

// What a matched pair is held to over 0.05-5 s: every RotD100 ordinate
// from 0.90 to 1.15 of the target with an rms of ln(ratio) of at most
// 0.03; over the listed range (up to the cut of a coarse seed) none below
// 0.90 or above 1.30. Measured on eight recorded pairs and two spectra with
// tools/pair_figures.py: 0.934 to 1.13, rms 0.014 to 0.029; the listed range
// reaches 1.40 only where a code spectrum falls by a third from 25 to 33 Hz,
// below the pair's peak ground acceleration (RSN8884, not among these pairs).
constexpr double kLowestRatio = 0.90;
constexpr double kHighestRatio = 1.15;
constexpr double kRmsLnRatio = 0.03;
constexpr double kHighestListedRatio = 1.30;
// The pair's character: the median |ln| of the change of RotD100 / RotD50
// over 0.05-5 s (measured 0.039 to 0.093 on the eight pairs, median 0.058;
// the same scaling of both moduli alone, without wavelets, already moves it
// by 0.012 to 0.053, tools/pair_scaling_only.py) and the change of
// the components' correlation coefficient (within 0.1 of the seed pair's,
// the records staying on the seed pair's axes).
constexpr double kPolarisationKept = 0.085;
constexpr double kCorrelationKept = 0.1;
// At rest, as --baseline promises on the samples written (as in the
// single-component tests).
constexpr double kEndVelocityOfPeak = 1e-3;
constexpr double kEndDisplacementOfPeak = 5e-3;
// The program's RotD (listed oscillators, the spectra CSV) against the
// test's: the CSV's nine digits and the two oscillator formulations agree
// to 1e-5 or so.
constexpr double kRotDAgreement = 2e-3;

using deck_text::PairCase;
using deck_text::PairDeck;

struct RotDPoint {
  double rotd50, rotd100;  // PSA, g
};

// The ground motion linear between samples at n sub-steps a sample.
std::vector<double> Refined(const std::vector<double>& a, int n) {
  if (n == 1 || a.empty()) return a;
  std::vector<double> r;
  r.reserve((a.size() - 1) * static_cast<size_t>(n) + 1);
  for (size_t j = 0; j + 1 < a.size(); ++j) {
    for (int k = 0; k < n; ++k) r.push_back(a[j] + (a[j + 1] - a[j]) * k / n);
  }
  r.push_back(a.back());
  return r;
}

// RotD50 (median of the 180 rotated peaks) and RotD100 (their largest).
// Periods shorter than ten steps are stepped at a tenth of the period or
// finer, so that a peak between two samples counts as the oscillator
// reaches it.
RotDPoint RotDOf(const std::vector<double>& a1, const std::vector<double>& a2, double dt,
                 double f) {
  const int n = 1 / f >= 10 * dt ? 1 : static_cast<int>(10 * dt * f - 0.01) + 1;
  const std::vector<double> x1 = Displacements(Refined(a1, n), dt / n, f, kDamping);
  const std::vector<double> x2 = Displacements(Refined(a2, n), dt / n, f, kDamping);
  std::vector<double> peaks(180, 0.0);
  for (int k = 0; k < 180; ++k) {
    const double c = std::cos(k * 3.141592653589793 / 180.0);
    const double s = std::sin(k * 3.141592653589793 / 180.0);
    for (size_t m = 0; m < x1.size() && m < x2.size(); ++m) {
      peaks[k] = std::max(peaks[k], std::fabs(c * x1[m] + s * x2[m]));
    }
  }
  std::sort(peaks.begin(), peaks.end());
  const double w2 = std::pow(2.0 * 3.141592653589793 * f, 2);
  return {w2 * 0.5 * (peaks[89] + peaks[90]), w2 * peaks[179]};
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0.0, mb = 0.0;
  for (size_t j = 0; j < n; ++j) ma += a[j], mb += b[j];
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (size_t j = 0; j < n; ++j) {
    ab += (a[j] - ma) * (b[j] - mb);
    aa += (a[j] - ma) * (a[j] - ma);
    bb += (b[j] - mb) * (b[j] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

std::vector<double> Column(const std::string& csv, int column) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  std::vector<double> values;
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string cell;
    for (int k = 0; k <= column && std::getline(row, cell, ','); ++k) {
      if (k == column) values.push_back(cell.empty() ? std::nan("") : std::stod(cell));
    }
  }
  return values;
}

class PairRun : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairRun, MatchesTheRotD100TargetAndKeepsThePairsCharacterWithBothComponentsAtRest) {
  const PairCase& c = GetParam();
  ScratchDir dir(std::string("pair-") + c.name + (c.code ? "-code" : "-scenario"));
  WriteFile(dir.path() / "deck.dat", PairDeck(c));
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  for (const char* f : {c.first, c.second}) {
    fs::copy_file(TestDataDir() / c.folder / f, dir.path() / f);
  }
  const RunResult run =
      RunProgram(dir.path(), {"--pair", c.second, "--baseline", "--preserve-seed", "--summary",
                              "--csv", "--at2", "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(run.status, 0) << run.err;

  // Both components' files, the report's pair sections and the summary's.
  for (const char* ext : {".A15", ".V15", ".D15", ".AT2", ".VT2", ".DT2"}) {
    EXPECT_TRUE(fs::exists(dir.path() / (std::string("CASE") + ext))) << ext;
    EXPECT_TRUE(fs::exists(dir.path() / (std::string("CASE_2") + ext))) << ext;
  }
  const std::string report = ReadFile(dir.path() / "report.txt");
  EXPECT_NE(report.find("SECOND HORIZONTAL COMPONENT (PAIR) : " + std::string(c.second)),
            std::string::npos);
  EXPECT_NE(report.find("PAIR OF HORIZONTAL COMPONENTS: ROTD100 IS MATCHED"), std::string::npos);
  EXPECT_NE(report.find("CASE_2.A15"), std::string::npos);
  EXPECT_NE(run.out.find("second component " + std::string(c.second)), std::string::npos);
  EXPECT_NE(run.out.find("correlation coefficient of the components"), std::string::npos);

  double DT = 0.0;
  const auto a1 = record_decks::HistorySamples(dir.path() / "CASE.A15", &DT);
  const auto a2 = record_decks::HistorySamples(dir.path() / "CASE_2.A15");
  ASSERT_EQ(a1.size(), a2.size());
  const auto s1 = record_decks::SeedSamples(dir.path() / c.first, 4, c.points);
  const auto s2 = record_decks::SeedSamples(dir.path() / c.second, 4, c.points);

  // The match over 0.05-5 s and over the listed range (up to the cut of a
  // coarse seed, 0.35 / DT) at 100 points a decade.
  const auto design = c.code ? deck_text::CodeSpectrum() : deck_text::ScenarioSpectrum();
  std::vector<double> tf, tv;
  for (const auto& p : design) tf.push_back(p.f), tv.push_back(p.value);
  const double listed_high = std::min(50.0, 0.35 / c.dt);
  double lo = 1e9, hi = 0.0, sum_ln2 = 0.0, listed_hi = 0.0, listed_lo = 1e9;
  std::vector<double> polar;
  int n = 0;
  for (const double f : DecadeGrid(0.1, listed_high, kPerDecade)) {
    const RotDPoint rec = RotDOf(a1, a2, DT, f);
    const double ratio = rec.rotd100 / DesignValueAt(tf, tv, f);
    listed_lo = std::min(listed_lo, ratio);
    listed_hi = std::max(listed_hi, ratio);
    if (f < kBandLow || f > kBandHigh) continue;
    const RotDPoint seed = RotDOf(s1, s2, c.dt, f);
    lo = std::min(lo, ratio);
    hi = std::max(hi, ratio);
    sum_ln2 += std::log(ratio) * std::log(ratio);
    ++n;
    polar.push_back(std::fabs(std::log((rec.rotd100 / rec.rotd50) / (seed.rotd100 / seed.rotd50))));
  }
  EXPECT_GE(lo, kLowestRatio);
  EXPECT_LE(hi, kHighestRatio);
  EXPECT_LE(std::sqrt(sum_ln2 / n), kRmsLnRatio);
  EXPECT_GE(listed_lo, kLowestRatio);
  EXPECT_LE(listed_hi, kHighestListedRatio);
  std::nth_element(polar.begin(), polar.begin() + polar.size() / 2, polar.end());
  EXPECT_LE(polar[polar.size() / 2], kPolarisationKept);
  EXPECT_NEAR(Correlation(a1, a2), Correlation(s1, s2), kCorrelationKept);

  // Each component at rest, integrated from rest as a structural analysis does.
  for (const auto* a : {&a1, &a2}) {
    const record_decks::FromRest r = record_decks::Integrate(*a, DT);
    EXPECT_LE(std::fabs(r.v.back()), kEndVelocityOfPeak * record_decks::PeakOf(r.v));
    EXPECT_LE(std::fabs(r.d.back()), kEndDisplacementOfPeak * record_decks::PeakOf(r.d));
  }

  // The program's RotD100 at the listed oscillators is the test's.
  const std::string csv = ReadFile(dir.path() / "CASE.spectra.csv");
  const std::vector<double> freq = Column(csv, 0), rotd100 = Column(csv, 9);
  ASSERT_EQ(freq.size(), rotd100.size());
  int compared = 0;
  for (size_t k = 0; k < freq.size(); k += 7) {
    EXPECT_NEAR(rotd100[k] / RotDOf(a1, a2, DT, freq[k]).rotd100, 1.0, kRotDAgreement)
        << freq[k] << " Hz";
    ++compared;
  }
  EXPECT_GT(compared, 5);
}

INSTANTIATE_TEST_SUITE_P(RecordedPairs, PairRun,
                         ::testing::Values(deck_text::kChinoHills, deck_text::kCoyoteLake,
                                           deck_text::kNorthridge),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                           return std::string(info.param.name);
                         });

// A pair whose code-spectrum match kept a narrow dip at 8.3 Hz (0.888 of
// the target over two points): there the peak follows a common Fourier
// correction by a fraction of it, and the finish lifts it by that
// fraction's measure. Its listed range (1.40 at 33 Hz, where the code
// spectrum drops below the pair's peak ground acceleration) and its
// correlation (moved 0.10; the common scaling alone moves it 0.18) are
// held by the goals above on the other pairs, not here.
TEST(PairRunDip, ANarrowDipOfTheMatchIsLiftedIntoTheBandOfTheTarget) {
  const PairCase& c = deck_text::kChinoHillsNarrowDip;
  ScratchDir dir("pair-narrow-dip");
  WriteFile(dir.path() / "deck.dat", PairDeck(c));
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  for (const char* f : {c.first, c.second}) {
    fs::copy_file(TestDataDir() / c.folder / f, dir.path() / f);
  }
  const RunResult run = RunProgram(dir.path(), {"--pair", c.second, "--baseline", "--preserve-seed",
                                                "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  double DT = 0.0;
  const auto a1 = record_decks::HistorySamples(dir.path() / "CASE.A15", &DT);
  const auto a2 = record_decks::HistorySamples(dir.path() / "CASE_2.A15");
  std::vector<double> tf, tv;
  for (const auto& p : deck_text::CodeSpectrum()) tf.push_back(p.f), tv.push_back(p.value);
  double lo = 1e9, hi = 0.0, sum_ln2 = 0.0;
  int n = 0;
  for (const double f : DecadeGrid(kBandLow, kBandHigh, kPerDecade)) {
    const double ratio = RotDOf(a1, a2, DT, f).rotd100 / DesignValueAt(tf, tv, f);
    lo = std::min(lo, ratio);
    hi = std::max(hi, ratio);
    sum_ln2 += std::log(ratio) * std::log(ratio);
    ++n;
  }
  EXPECT_GE(lo, kLowestRatio);
  EXPECT_LE(hi, kHighestRatio);
  EXPECT_LE(std::sqrt(sum_ln2 / n), kRmsLnRatio);
}

// The inputs a pair refuses, each with its message and exit status.
struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;
  const char* report = "report.txt";
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PairRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PairRefusal, IsRefusedWithAMessageNamingWhatIsWrong) {
  const Refusal& r = GetParam();
  ScratchDir dir(std::string("pair-refusal-") + r.name);
  const PairCase c{
      "ChinoHills", true, "peer", "RSN8883_14383980_13849090.AT2", "RSN8883_14383980_13849360.AT2",
      16396,        0.005};
  std::string deck = PairDeck(c);
  if (std::string(r.name) == "BuiltInSeed") {
    deck = deck_text::Deck(deck_text::Case{"BUILTIN", true, 6.5, 20.0, false});
  }
  WriteFile(dir.path() / "deck.dat", deck);
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  for (const char* f : {c.first, c.second})
    fs::copy_file(TestDataDir() / "peer" / f, dir.path() / f);
  fs::copy_file(TestDataDir() / "pairs" / "NORTHR_PTH_H1.AT2", dir.path() / "NORTHR_PTH_H1.AT2");
  std::vector<std::string> args = r.args;
  const std::string second = ReadFile(dir.path() / c.second);
  for (const char* a : {"deck.dat", r.report, "freq.dat"}) args.push_back(a);
  const RunResult run = RunProgram(dir.path(), args);
  EXPECT_EQ(run.status, r.status) << run.err;
  EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir.path() / c.second), second) << "an input was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PairRefusal,
    ::testing::Values(
        Refusal{"OtherTimeStep",
                {"--pair", "NORTHR_PTH_H1.AT2"},
                1,
                "the two components of a pair need the same DT: the second, 'NORTHR_PTH_H1.AT2'"},
        Refusal{"BuiltInSeed",
                {"--pair", "RSN8883_14383980_13849360.AT2"},
                2,
                "uses a built-in seed (KEY5 > 0)"},
        Refusal{"RotDWithoutPair", {"--rotd", "50"}, 2, "--rotd names the target of a pair"},
        Refusal{"RotDOtherPercentage",
                {"--pair", "RSN8883_14383980_13849360.AT2", "--rotd", "70"},
                2,
                "--rotd wants 50 or 100"},
        Refusal{"ReportIsTheSecondComponent",
                {"--overwrite", "--pair", "RSN8883_14383980_13849360.AT2"},
                1,
                "--overwrite does not replace 'RSN8883_14383980_13849360.AT2'",
                "RSN8883_14383980_13849360.AT2"},
        Refusal{"ReportIsASecondComponentsRecord",
                {"--pair", "RSN8883_14383980_13849360.AT2"},
                1,
                "bears the name of the run's second component's file 'CASE_2.A15'",
                "CASE_2.A15"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(PairLength, ComponentsOfDifferentLengthsUseTheirCommonLengthWithAWarning) {
  ScratchDir dir("pair-length");
  const PairCase c{"CoyoteLake",   false, "pairs", "COYOTELK_G04_H1.AT2",
                   "SHORT_H2.AT2", 5437,  0.005};
  WriteFile(dir.path() / "deck.dat", PairDeck(c));
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  fs::copy_file(TestDataDir() / "pairs" / c.first, dir.path() / c.first);
  // The second component cut to 5000 samples: its header says so.
  std::istringstream in(ReadFile(TestDataDir() / "pairs" / "COYOTELK_G04_H2.AT2"));
  std::string line, text;
  for (int i = 0; i < 3 && std::getline(in, line); ++i) text += line + "\n";
  std::getline(in, line);
  text += "NPTS=   5000, DT=   .0050 SEC\n";
  for (int i = 0; i < 1000 && std::getline(in, line); ++i) text += line + "\n";
  WriteFile(dir.path() / "SHORT_H2.AT2", text);
  const RunResult run = RunProgram(
      dir.path(), {"--pair", "SHORT_H2.AT2", "--rotd", "50", "deck.dat", "report.txt", "freq.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("their common length of 5000 samples is used"), std::string::npos)
      << run.err;
  EXPECT_EQ(record_decks::HistorySamples(dir.path() / "CASE_2.A15").size(),
            record_decks::HistorySamples(dir.path() / "CASE.A15").size());
  EXPECT_NE(ReadFile(dir.path() / "report.txt").find("ROTD50 IS MATCHED"), std::string::npos);
}

}  // namespace pair_runs
}  // namespace rvtmatch::testing
