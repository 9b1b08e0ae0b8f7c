// The acceptance check of the record written (--check), judged as a user
// and a reviewer see it: exit statuses and the files a failed check leaves,
// the criteria that fail a record (off the band, a time step of 0.02 s, a
// PSD below the table), and the program's verdict against a dense spectrum
// of the ".A" file computed here, independently: an exact discretisation of
// the oscillator by the matrix exponential of its state with the ground
// acceleration and its slope, on the sub-steps of the documented convention.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "record_decks.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;

const record_decks::Case kCode{"code_M6NF", true, 6.0, 20.0, false};

std::string WithControls(std::string deck, const std::string& controls) {
  const std::string from = "\n5 10\n";
  deck.replace(deck.find(from), from.size(), "\n" + controls + "\n");
  return deck;
}

// A folder holding the deck, the standard frequency list and, for a named
// seed, the PEER component.
void Prepare(const ScratchDir& dir, const std::string& deck, bool named_seed = false) {
  WriteFile(dir.path() / "deck.dat", deck);
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  if (named_seed) {
    const std::string peer = "RSN8883_14383980_13849090.AT2";
    fs::copy_file(TestDataDir() / "peer" / peer, dir.path() / peer);
  }
}

RunResult RunWith(const ScratchDir& dir, std::vector<std::string> options) {
  for (const char* name : {"deck.dat", "report.txt", "freq.dat"}) options.push_back(name);
  return RunProgram(dir.path(), options);
}

TEST(Check, OneRandomVibrationPassAndNoTimeDomainPassFailsTheBandWithEveryFileWritten) {
  ScratchDir dir("check-nit10");
  Prepare(dir, WithControls(record_decks::Deck(kCode), "1 0"));
  const RunResult r = RunWith(dir, {"--check", "band", "--csv"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_THAT(r.err, ::testing::HasSubstr(
                         "rvtmatch: check band FAILED: SA of the record written / target"));
  EXPECT_THAT(r.err, ::testing::HasSubstr("  below 0.9: "));
  for (const char* name : {"report.txt", "CASE.R01", "CASE.S01", "CASE.A01", "CASE.V01", "CASE.D01",
                           "CASE.spectra.csv", "CASE.histories.csv", "CASE.check.csv"}) {
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  }
  const std::string csv = ReadFile(dir.path() / "CASE.check.csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "frequency (Hz),period (s),target SA (g),record SA (g),record / target");
  const std::string report = ReadFile(dir.path() / "report.txt");
  const size_t section =
      report.find("*** ACCEPTANCE CHECK band OF THE ACCELERATION RECORD : FAILED");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(report.find("FAILING STRETCH", section), std::string::npos);
  EXPECT_LT(section, report.find("E N D   O F   P R O G R A M"));
  // The other data files are those of the same run without the check.
  ScratchDir plain("check-nit10-plain");
  Prepare(plain, WithControls(record_decks::Deck(kCode), "1 0"));
  ASSERT_EQ(RunWith(plain, {}).status, 0);
  for (const char* name : {"CASE.R01", "CASE.S01", "CASE.A01", "CASE.V01", "CASE.D01"}) {
    EXPECT_EQ(ReadFile(dir.path() / name), ReadFile(plain.path() / name)) << name;
  }
}

TEST(Check, ExitStatusSaysPassedFailedOrAWrongCommandLine) {
  const std::string deck = WithControls(record_decks::Deck(kCode), "1 0");
  const std::string no_synthesis = [] {
    std::string d = record_decks::Deck(kCode);
    d = d.substr(0, d.find("0 0 0 0 1 3\n")) + "0 0 0 0 0 3\n";
    return d;
  }();
  struct StatusCase {
    std::vector<std::string> options;
    std::string deck;
    int status;
    std::string says;
  } cases[] = {
      {{"--check", "tight"}, deck, 2, "--check wants the name of a check, band or srp371"},
      {{"--band", "0.9,1.3"}, deck, 2, "--band sets the limits of --check band"},
      {{"--check", "srp371", "--band", "0.8,1.4"}, deck, 2, "srp371 fixes its own"},
      {{"--check", "band", "--band", "1.3,0.9"}, deck, 2, "--band wants two ratios LO,HI"},
      {{"--check", "band", "--min-psd", "psd.txt"}, deck, 2, "--min-psd is a criterion of"},
      {{"--check", "band"}, no_synthesis, 2, "makes no record (KEY5 = 0)"},
      {{"--check", "srp371", "--min-psd", "missing.txt"}, deck, 1, "missing.txt"},
      {{"--check", "band", "--band", "0.05,20"}, deck, 0, "rvtmatch: check band passed: "},
      {{"--check=band", "--band=0.05,20", "--match-range", "0.2,3"}, deck, 0, "check band passed"},
  };
  for (const StatusCase& c : cases) {
    ScratchDir dir("check-status");
    Prepare(dir, c.deck);
    const RunResult r = RunWith(dir, c.options);
    EXPECT_EQ(r.status, c.status) << c.options[0] << " " << c.options[1] << ": " << r.err;
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.says));
  }
}

TEST(Check, Srp371FailsATimeStepOf002Seconds) {
  // The recorded component declared at twice its step: the record written
  // keeps DT = 0.02 s.
  ScratchDir dir("check-dt");
  std::string deck = record_decks::Deck({"named", true, 6.5, 30.0, true});
  const std::string step = "16396    4     0.005";
  deck.replace(deck.find(step), step.size(), " 8000    4     0.020");
  Prepare(dir, deck, true);
  const RunResult r = RunWith(dir, {"--check", "srp371"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_THAT(r.err, ::testing::HasSubstr("  time step 0.02 s, more than 0.01 s\n"));
  EXPECT_THAT(r.err, ::testing::HasSubstr(" to 25 Hz"));  // the Nyquist frequency ends the range
}

TEST(Check, Srp371FailsAPsdBelowTheTableAndNotOneBelowIt) {
  ScratchDir dir("check-psd");
  Prepare(dir, record_decks::Deck(kCode));
  WriteFile(dir.path() / "high.txt", "# frequency (Hz), PSD (g^2/Hz)\n0.1 1.0\n100 1.0\n");
  WriteFile(dir.path() / "low.txt", "0.1 1e-12\n100 1e-12\n");
  const RunResult high = RunWith(dir, {"--check", "srp371", "--min-psd", "high.txt"});
  EXPECT_EQ(high.status, 3) << high.err;
  EXPECT_THAT(high.err, ::testing::HasSubstr("  PSD of the strong motion ("));
  EXPECT_THAT(high.err, ::testing::HasSubstr(" below the table at "));
  const RunResult low =
      RunWith(dir, {"--overwrite", "--summary", "--check", "srp371", "--min-psd", "low.txt"});
  EXPECT_EQ(low.err.find("below the table"), std::string::npos) << low.err;
  EXPECT_THAT(low.out, ::testing::HasSubstr("  check         srp371 "));
}

// The dense spectrum of a record, independently of the program.
class IndependentOscillator {
 public:
  // ẍ + 2ξωẋ + ω²x = −a(t), a linear over a step of h: the state (x, ẋ, a,
  // ȧ) evolves by exp(M·h), M = [[0,1,0,0],[−ω²,−2ξω,−1,0],[0,0,0,1],0].
  IndependentOscillator(double f, double damping, double h) : w_(2.0 * std::numbers::pi * f) {
    using M4 = std::array<std::array<long double, 4>, 4>;
    M4 m{};
    const long double w = w_;
    m[0][1] = 1;
    m[1][0] = -w * w;
    m[1][1] = -2 * static_cast<long double>(damping) * w;
    m[1][2] = -1;
    m[2][3] = 1;
    int squarings = 0;
    long double scale = h;
    while (scale * w > 0.1L) {
      scale /= 2;
      ++squarings;
    }
    M4 e{}, term{};
    for (int i = 0; i < 4; ++i) e[i][i] = term[i][i] = 1;
    for (int k = 1; k <= 20; ++k) {  // Taylor series of exp(M·scale)
      M4 next{};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          for (int l = 0; l < 4; ++l) next[i][j] += term[i][l] * m[l][j] * scale / k;
      term = next;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) e[i][j] += term[i][j];
    }
    for (int s = 0; s < squarings; ++s) {
      M4 sq{};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          for (int l = 0; l < 4; ++l) sq[i][j] += e[i][l] * e[l][j];
      e = sq;
    }
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 4; ++j) phi_[i][j] = static_cast<double>(e[i][j]);
  }

  // PSA (g): ω²·peak|x| over every step of the samples a (g) at dt, each
  // interval split into nsub steps.
  double Psa(const std::vector<double>& a, double dt, int nsub) const {
    double x = 0.0, v = 0.0, peak = 0.0;
    for (size_t j = 0; j + 1 < a.size(); ++j) {
      const double slope = (a[j + 1] - a[j]) / dt;
      for (int s = 0; s < nsub; ++s) {
        const double g = a[j] + slope * dt * s / nsub;
        const double x1 = phi_[0][0] * x + phi_[0][1] * v + phi_[0][2] * g + phi_[0][3] * slope;
        const double v1 = phi_[1][0] * x + phi_[1][1] * v + phi_[1][2] * g + phi_[1][3] * slope;
        x = x1;
        v = v1;
        peak = std::max(peak, std::fabs(x));
      }
    }
    return w_ * w_ * peak;
  }

 private:
  double w_;
  double phi_[2][4] = {};
};

double DesignAt(const std::vector<record_decks::Pair>& s, double f) {
  if (f <= s.front().f) return s.front().value;
  if (f >= s.back().f) return s.back().value;
  size_t i = 1;
  while (s[i].f <= f) ++i;
  return s[i - 1].value + (f - s[i - 1].f) * (s[i].value - s[i - 1].value) / (s[i].f - s[i - 1].f);
}

struct Dense {
  std::vector<double> freq, ratio;
};

// 100 points per decade from 0.1 to 50 Hz, the record's PSA over the code
// spectrum at 5 % damping.
Dense DenseRatios(const std::vector<double>& a, double dt) {
  Dense d;
  for (int k = 0; k < 270; ++k) d.freq.push_back(0.1 * std::pow(10.0, k / 100.0));
  d.freq.push_back(50.0);
  const std::vector<record_decks::Pair> code = record_decks::CodeSpectrum();
  for (const double f : d.freq) {
    const double T = 1.0 / f;
    const int nsub = T < 10.0 * dt ? static_cast<int>(10.0 * dt / T - 0.01) + 1 : 1;
    const IndependentOscillator o(f, 0.05, dt / nsub);
    d.ratio.push_back(o.Psa(a, dt, nsub) / DesignAt(code, f));
  }
  return d;
}

TEST(Check, VerdictAgreesWithADenseSpectrumOfTheWrittenRecordComputedIndependently) {
  // The printed ratios carry four decimals; the record's own single-precision
  // design values and the oscillators agree far closer (measured 3e-6).
  constexpr double kPrintedRatio = 1.5e-4;
  ScratchDir dir("check-independent");
  Prepare(dir, record_decks::Deck(kCode));
  const RunResult r = RunWith(dir, {"--baseline", "--check", "srp371"});
  ASSERT_TRUE(r.status == 0 || r.status == 3) << r.err;
  double DT = 0.0;
  const std::vector<double> a =
      record_decks::HistorySamples(record_decks::OnlyFile(dir.path(), "CASE.A"), &DT);
  const Dense d = DenseRatios(a, DT);

  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(r.err, m,
                        std::regex("at ([0-9]+) points \\(100 per decade, 0.1 to 50 Hz, 5 % "
                                   "damping\\): smallest ([0-9.]+) at ([0-9.e+-]+) Hz, "
                                   "largest ([0-9.]+) at ([0-9.e+-]+) Hz")))
      << r.err;
  EXPECT_EQ(std::stoul(m[1]), d.freq.size());
  const auto lo = std::min_element(d.ratio.begin(), d.ratio.end());
  const auto hi = std::max_element(d.ratio.begin(), d.ratio.end());
  EXPECT_NEAR(std::stod(m[2]), *lo, kPrintedRatio);
  EXPECT_NEAR(std::stod(m[3]), d.freq[static_cast<size_t>(lo - d.ratio.begin())], 1e-3 * *lo);
  EXPECT_NEAR(std::stod(m[4]), *hi, kPrintedRatio);
  EXPECT_NEAR(std::stod(m[5]), d.freq[static_cast<size_t>(hi - d.ratio.begin())], 1e-3 * *hi);

  int below = 0, run = 0, longest = 0, above = 0;
  for (const double q : d.ratio) {
    below += q < 0.9;
    above += q > 1.3;
    run = q < 1.0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const bool passes = below == 0 && above == 0 && longest <= 9;
  EXPECT_EQ(r.status, passes ? 0 : 3) << r.err;
  if (below > 0) {
    EXPECT_THAT(r.err, ::testing::HasSubstr("below 0.9: " + std::to_string(below) + " points"));
  }
  if (longest > 9) {
    EXPECT_THAT(r.err,
                ::testing::HasSubstr("below the target: " + std::to_string(longest) + " adjacent"));
  }
  EXPECT_THAT(r.err,
              ::testing::HasSubstr("longest stretch below the target " + std::to_string(longest)));
}

TEST(Check, RunWithoutACheckWarnsOnceWhereTheRecordPlainlyMissesItsTarget) {
  ScratchDir dir("check-warning");
  Prepare(dir, WithControls(record_decks::Deck(kCode), "1 0"));
  const RunResult r = RunWith(dir, {"--baseline"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::regex warning(
      "rvtmatch: warning: the SA of the acceleration record written leaves 0.8 to 1.5 times the "
      "design spectrum at periods [0-9.]+ to [0-9.]+ s.*\\(worst ratio [0-9.]+ at [0-9.]+ s");
  EXPECT_TRUE(std::regex_search(r.err, warning)) << r.err;
  EXPECT_EQ(r.err.find("warning"), r.err.rfind("warning")) << "one warning: " << r.err;
  ScratchDir matched("check-no-warning");
  Prepare(matched, record_decks::Deck(kCode));
  const RunResult quiet = RunWith(matched, {"--baseline", "--check", "band", "--band", "0.05,20"});
  EXPECT_EQ(quiet.err.find("warning"), std::string::npos) << quiet.err;
}

}  // namespace
}  // namespace rvtmatch::testing
