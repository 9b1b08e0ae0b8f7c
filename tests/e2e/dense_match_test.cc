// Records matched with --preserve-seed judged as a reviewer judges them: the
// 5 %-damped spectrum of the record written, computed here independently at
// 100 points a decade (and on the grid shifted by half a step), against the
// design spectrum over the whole range of the listed oscillators, not only
// at the listed oscillators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dense_spectrum.h"
#include "record_decks.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace dense_match_runs {

namespace fs = std::filesystem;

using record_decks::Case;

// The listed oscillators: 100 from 0.1 to 50 Hz, evenly in ln f; the band
// judged most closely is 0.05 to 5 s.
constexpr double kListLow = 0.1, kListHigh = 50.0;
constexpr int kListed = 100;
constexpr double kBandLow = 0.2, kBandHigh = 20.0;
constexpr double kPerDecade = 100.0;
constexpr double kDamping = 0.05;

// What every case must reach: within 0.05-5 s every ordinate from 0.90 to
// 1.15 of the target and the rms of ln(ratio) at most 0.03; over the whole
// listed range none below 0.90 or above 1.30; no more than 9 adjacent
// points below the target (the US review rule for one record).
constexpr double kBandLowest = 0.90, kBandHighest = 1.15, kBandRmsLn = 0.03;
constexpr double kRangeLowest = 0.90, kRangeHighest = 1.30;
constexpr int kLongestBelow = 9;
// The seed's character, as medians over the cases, and the record at rest
// as --baseline promises on the samples written.
constexpr double kMedianHusidGap = 0.08, kMedianDurationRatio = 1.1;
constexpr double kEndVelocityOfPeak = 1e-3, kEndDisplacementOfPeak = 5e-3;

// The listing's FAS is the record's own Fourier amplitude: the transform in
// single precision of the samples before they are written against the
// double sums here over the five significant digits written, relative to
// the larger of the two bins around the listed frequency (measured: at most
// 3e-3). Before, the listing was 0.85 to 1.75 times it.
constexpr double kFasAgreement = 5e-3;

struct Figures {
  double band_low = 1e9, band_high = 0.0, band_rms = 0.0;
  double range_low = 1e9, range_high = 0.0;
  double low_at = 0.0, high_at = 0.0;  // where the listed range's extremes lie (Hz)
  int longest_below = 0;
  double husid_gap = 0.0, duration_ratio = 0.0, end_v = 0.0, end_d = 0.0;
  double fas_error = 0.0;  // largest |FAS listed − Fourier amplitude|, relative
};

// DT·|Σ a(n)·e^(−iωn·DT)| at the transform bin j (frequency j/(N·DT)).
double BinAmplitude(const std::vector<double>& a, double dt, size_t j) {
  const double w = 2.0 * 3.141592653589793 * static_cast<double>(j) / static_cast<double>(a.size());
  double re = 0.0, im = 0.0;
  for (size_t n = 0; n < a.size(); ++n) {
    re += a[n] * std::cos(w * static_cast<double>(n));
    im -= a[n] * std::sin(w * static_cast<double>(n));
  }
  return dt * std::hypot(re, im);
}

// The FAS column of the ".S" listing against the Fourier amplitude of the
// record written, linearly interpolated between the two bins around each
// listed frequency.
double FasError(const fs::path& listing, const std::vector<double>& a, double dt) {
  std::istringstream in(ReadFile(listing));
  std::string line;
  std::vector<double> listed, own, larger;
  const double df = 1.0 / (static_cast<double>(a.size()) * dt);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double hz, fas, paa, prv, tsv, sprat;
    if (!(fields >> hz >> fas >> paa >> prv >> tsv >> sprat)) continue;
    const auto j = static_cast<size_t>(std::floor(hz / df));
    const double t = hz / df - static_cast<double>(j);
    const double lo = BinAmplitude(a, dt, j), hi = BinAmplitude(a, dt, j + 1);
    listed.push_back(fas);
    own.push_back((1.0 - t) * lo + t * hi);
    larger.push_back(std::max(lo, hi));
  }
  EXPECT_EQ(listed.size(), static_cast<size_t>(kListed));
  // Relative to the larger bin (the bins' frequencies are single precision,
  // which moves the interpolation weight a little) or, where the amplitude
  // is small, to a hundredth of its largest (the transform's rounding).
  const double floor = 0.01 * *std::max_element(own.begin(), own.end());
  double worst = 0.0;
  for (size_t k = 0; k < listed.size(); ++k) {
    worst = std::max(worst, std::fabs(listed[k] - own[k]) / std::max(larger[k], floor));
  }
  return worst;
}

// The ratios record/target on one grid, folded into the figures.
void Judge(const std::vector<double>& a, double dt, const std::vector<double>& grid,
           const std::vector<double>& tf, const std::vector<double>& tv, bool count_stretch,
           Figures& f) {
  double sum = 0.0;
  int rows = 0, below = 0;
  for (const double hz : grid) {
    const double r = PseudoAcceleration(a, dt, hz, kDamping) / DesignValueAt(tf, tv, hz);
    if (r < f.range_low) f.low_at = hz;
    if (r > f.range_high) f.high_at = hz;
    f.range_low = std::min(f.range_low, r);
    f.range_high = std::max(f.range_high, r);
    below = r < 1.0 ? below + 1 : 0;
    if (count_stretch) f.longest_below = std::max(f.longest_below, below);
    if (hz < kBandLow * (1.0 - 1e-9) || hz > kBandHigh * (1.0 + 1e-9)) continue;
    f.band_low = std::min(f.band_low, r);
    f.band_high = std::max(f.band_high, r);
    sum += std::log(r) * std::log(r);
    ++rows;
  }
  f.band_rms = std::max(f.band_rms, std::sqrt(sum / std::max(rows, 1)));
}

// The frequency file: the two peak rows, then the oscillators.
std::string FrequencyList() {
  std::string text = "     0.020\n     0.050\n";
  for (int i = 0; i < kListed; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%10.3f\n",
                  kListLow * std::pow(kListHigh / kListLow, i / (kListed - 1.0)));
    text += line;
  }
  return text;
}

Figures RunCase(const Case& c, const std::vector<std::string>& check = {}, int* status = nullptr) {
  ScratchDir dir(std::string("dense-") + c.name + (check.empty() ? "" : "-check"));
  WriteFile(dir.path() / "deck.dat", Deck(c));
  WriteFile(dir.path() / "freq.dat", FrequencyList());
  if (c.named_seed) {
    fs::copy_file(TestDataDir() / c.folder / c.seed_file, dir.path() / c.seed_file);
  }
  std::vector<std::string> args = {"--preserve-seed", "--baseline", "--summary"};
  args.insert(args.end(), check.begin(), check.end());
  args.insert(args.end(), {"deck.dat", "report.txt", "freq.dat"});
  const RunResult run = RunProgram(dir.path(), args);
  if (status != nullptr) {
    *status = run.status;
  } else {
    EXPECT_EQ(run.status, 0) << run.err;
  }

  double dt = 0.0;
  const std::vector<double> a =
      record_decks::HistorySamples(record_decks::OnlyFile(dir.path(), "CASE.A"), &dt);
  std::vector<double> tf, tv;
  for (const auto& p : c.code ? record_decks::CodeSpectrum() : record_decks::ScenarioSpectrum()) {
    tf.push_back(p.f);
    tv.push_back(p.value);
  }
  Figures f;
  Judge(a, dt, DecadeGrid(kListLow, kListHigh, kPerDecade), tf, tv, true, f);
  Judge(a, dt, DecadeGrid(kListLow, kListHigh, kPerDecade, 0.5), tf, tv, false, f);

  std::smatch m;
  const bool has_seed = std::regex_search(run.out, m, std::regex("  seed +(\\S+)"));
  EXPECT_TRUE(has_seed) << run.out;
  const fs::path seeds = fs::path(RVTMATCH_BINARY).parent_path() / "seeds";
  const std::vector<double> seed =
      c.named_seed ? record_decks::SeedSamples(dir.path() / c.seed_file, 4,
                                               static_cast<size_t>(c.seed_points))
                   : record_decks::SeedSamples(
                         seeds / fs::path(has_seed ? m[1].str() : "").filename(), 10, 1u << 20);
  f.duration_ratio = record_decks::Duration(a, dt) / record_decks::Duration(seed, dt);
  f.husid_gap = record_decks::HusidGap(seed, a);
  const record_decks::FromRest rest = record_decks::Integrate(a, dt);
  f.end_v = std::fabs(rest.v.back()) / record_decks::PeakOf(rest.v);
  f.end_d = std::fabs(rest.d.back()) / record_decks::PeakOf(rest.d);
  f.fas_error = FasError(record_decks::OnlyFile(dir.path(), "CASE.S"), a, dt);
  return f;
}

double Median(std::vector<double> x) {
  std::sort(x.begin(), x.end());
  const size_t n = x.size();
  return n % 2 == 1 ? x[n / 2] : 0.5 * (x[n / 2 - 1] + x[n / 2]);
}

const auto& kCases = deck_text::kDenseMatchCases;

TEST(DenseMatch, EveryOrdinateAtAHundredPointsADecadeHoldsOnSmoothSpectraAndVariedSeeds) {
  const auto& cases = kCases;
  std::vector<double> gaps, durations;
  std::ostringstream table;
  table << std::fixed << std::setprecision(3)
        << "case             0.05-5 s lo/hi  listed lo/hi  rms ln   below  Husid  D5-95  lo at  hi "
           "at (Hz)\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Figures f = RunCase(c);
    table << std::left << std::setw(17) << c.name << std::right << f.band_low << "/" << f.band_high
          << "   " << f.range_low << "/" << f.range_high << "  " << std::setprecision(4)
          << f.band_rms << std::setprecision(3) << std::setw(7) << f.longest_below << std::setw(7)
          << f.husid_gap << std::setw(7) << f.duration_ratio << std::setprecision(2) << std::setw(7)
          << f.low_at << std::setw(7) << f.high_at << std::setprecision(3) << "\n";
    EXPECT_GE(f.band_low, kBandLowest);
    EXPECT_LE(f.band_high, kBandHighest);
    EXPECT_LE(f.band_rms, kBandRmsLn);
    EXPECT_GE(f.range_low, kRangeLowest);
    EXPECT_LE(f.range_high, kRangeHighest);
    EXPECT_LE(f.longest_below, kLongestBelow);
    EXPECT_LT(f.end_v, kEndVelocityOfPeak);
    EXPECT_LT(f.end_d, kEndDisplacementOfPeak);
    EXPECT_LE(f.fas_error, kFasAgreement);
    gaps.push_back(f.husid_gap);
    durations.push_back(f.duration_ratio);
  }
  EXPECT_LE(Median(gaps), kMedianHusidGap);
  EXPECT_LE(Median(durations), kMedianDurationRatio);
  std::cout << table.str();
}

// With --check srp371 the matching aims at passing the check. Judged here
// as the rule reads: 100 points a decade over the listed range (which lies
// within 0.1 to 50 Hz and below the Nyquist frequency), no ordinate below
// 0.90 or above 1.30 of the target, no more than 9 adjacent points below it.
TEST(DenseMatch, ACheckAskedForIsTheGoalOfTheMatchAndItsVerdictIsTheIndependentOne) {
  std::ostringstream table;
  table << std::fixed << std::setprecision(3) << "case             status  lowest highest below\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    const Figures f = RunCase(c, {"--check", "srp371"}, &status);
    table << std::left << std::setw(17) << c.name << std::right << std::setw(6) << status
          << std::setw(8) << f.range_low << std::setw(8) << f.range_high << std::setw(6)
          << f.longest_below << "\n";
    const bool passes = f.range_low >= 0.90 && f.range_high <= 1.30 && f.longest_below <= 9;
    EXPECT_EQ(status, passes ? 0 : 3) << "the program's verdict differs from the rule's";
    EXPECT_EQ(status, 0);
  }
  std::cout << table.str();
}

}  // namespace dense_match_runs
}  // namespace rvtmatch::testing
