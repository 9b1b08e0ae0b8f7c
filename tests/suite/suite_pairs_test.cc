// Suites of pairs (--pairs) judged by ASCE 7-22's rule as a reviewer judges
// them: both records of every pair read back, each pair's maximum-direction
// spectrum computed here (the largest radius of the two oscillator
// responses, independent_spectrum.h) at 100 periods per decade over the
// range, their mean against the two-period design spectrum computed here
// from its clause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_helpers.h"
#include "suite/independent_spectrum.h"
#include "suite/suite_records.h"

namespace rvtmatch::testing {
namespace suite_pairs {
namespace {

namespace fs = std::filesystem;

// Eleven recordings of eleven station-earthquake pairs (tests/data/suite,
// and tests/data/pairs for Port Hueneme), each given as its two
// horizontal components.
const char* const kPairs[] = {"PTMUGU_PHN",   "COYOTELK_G04", "COALINGA_PG6", "PALMSPR_INO",
                              "LOMAP_SFS",    "IMPVALL_E06",  "NORTHR_SCS",   "NORTHR_PTH",
                              "WHITTIER_CAT", "WHITTIER_MTW", "LANDERS_IND"};
constexpr int kPairCount = 11;

// ASCE 7-22 11.4.5.2 with SDS = 1.0 g, SD1 = 0.6 g, TL = 8 s.
double Asce722(double T) {
  const double SDS = 1.0, SD1 = 0.6, TL = 8.0, T0 = 0.2 * SD1 / SDS, TS = SD1 / SDS;
  if (T < T0) return SDS * (0.4 + 0.6 * T / T0);
  if (T <= TS) return SDS;
  if (T <= TL) return SD1 / T;
  return SD1 * TL / (T * T);
}
constexpr const char* kTarget = "--target=asce7-22:SDS=1.0,SD1=0.6,TL=8";
constexpr double kTlo = 0.2, kThi = 2.0;  // 0.2 T to 2 T for T = 1 s
constexpr const char* kPeriods = "--periods=0.2,2.0";
// The largest radius bounds RotD100 over 180 directions from above; times
// cos(0.5°) from below (no direction is more than half a degree away).
const double kHalfDegree = std::cos(0.5 * 3.14159265358979323846 / 180.0);

std::vector<double> ReviewPeriods() {
  std::vector<double> T;
  for (int k = 0; k <= 100; ++k) T.push_back(kTlo * std::pow(kThi / kTlo, k / 100.0));
  return T;
}

struct PairReview {
  double lowest_ratio = 1e9;  // the lower bound of the mean RotD100 / target
  std::vector<double> mean;   // the mean of the largest radii, g
};

// The mean of the pairs' RotD100 against the code over the range, taken
// at its lower bound.
PairReview ReviewPairs(const std::vector<std::pair<Record, Record>>& pairs) {
  const std::vector<double> T = ReviewPeriods();
  PairReview v;
  v.mean.assign(T.size(), 0.0);
  for (const auto& [a, b] : pairs) {
    for (size_t k = 0; k < T.size(); ++k) {
      v.mean[k] += IndependentMaxRadiusPsa(a.acc, b.acc, a.dt, 0.05, T[k]);
    }
  }
  for (size_t k = 0; k < T.size(); ++k) {
    v.mean[k] /= static_cast<double>(pairs.size());
    v.lowest_ratio = std::min(v.lowest_ratio, kHalfDegree * v.mean[k] / Asce722(T[k]));
  }
  return v;
}

fs::path PairFile(const std::string& pair, int component) {
  const std::string name = pair + "_H" + std::to_string(component) + ".AT2";
  const fs::path suite = TestDataDir() / "suite" / name;
  return fs::exists(suite) ? suite : TestDataDir() / "pairs" / name;
}

class PairSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyScenario(TestScenario("standard"), dir_.path());
    // The oscillators 40 a decade from 0.2 to 25 Hz (below the Nyquist
    // frequency of the pairs sampled at 0.02 s), after the list's first two
    // entries.
    std::string freqs = "     0.020\n     0.050\n";
    const int n = static_cast<int>(std::lround(40.0 * std::log10(25.0 / 0.2)));
    for (int k = 0; k <= n; ++k) {
      char line[32];
      std::snprintf(line, sizeof line, "%10.4f\n", 0.2 * std::pow(25.0 / 0.2, double(k) / n));
      freqs += line;
    }
    fs::remove(dir_.path() / "freq.dat");
    WriteFile(dir_.path() / "freq.dat", freqs);
    for (const char* p : kPairs) {
      for (int c = 1; c <= 2; ++c)
        fs::copy_file(PairFile(p, c), dir_.path() / PairFile(p, c).filename());
    }
  }
  RunResult Run(std::vector<std::string> args, int pairs = kPairCount) {
    std::vector<std::string> words{"suite", "deck.dat", "freq.dat", "--pairs", "--jobs=2"};
    for (int i = 0; i < pairs; ++i) {
      for (int c = 1; c <= 2; ++c) words.push_back(PairFile(kPairs[i], c).filename().string());
    }
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(dir_.path(), words);
  }
  fs::path Folder(int i) const {
    char nn[8];
    std::snprintf(nn, sizeof nn, "%02d-", i + 1);
    return dir_.path() / "suite" / (nn + std::string(kPairs[i]) + "_H1");
  }
  ScratchDir dir_{"suite-pairs"};
};

// The design points of a run's deck (record 14): frequency (Hz) and SA (g).
std::vector<std::pair<double, double>> DesignPointsOfDeck(const fs::path& deck) {
  std::istringstream in(ReadFile(deck));
  std::string line;
  for (int l = 0; l < 10; ++l) std::getline(in, line);
  int count = 0;
  in >> count;
  std::vector<std::pair<double, double>> points(static_cast<size_t>(std::max(count, 0)));
  for (auto& [f, sa] : points) in >> f >> sa;
  return points;
}

TEST_F(PairSuite, ElevenRecordedPairsMatchedToTheAsce722SpectrumMeetItsRuleAsAReviewerJudgesIt) {
  const RunResult r =
      Run({kTarget, "--code", "asce7-22", kPeriods, "--baseline", "--preserve-seed"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::pair<Record, Record>> pairs;
  for (int i = 0; i < kPairCount; ++i) {
    // Each run aims at the target raised by the rule's margin: its design
    // points are 1.14 times the clause's values (nine digits written, read
    // as single precision).
    const auto points = DesignPointsOfDeck(Folder(i) / "deck.dat");
    ASSERT_GT(points.size(), 50u) << kPairs[i];
    for (const auto& [f, sa] : points) {
      ASSERT_NEAR(sa, 1.14 * Asce722(1.0 / f), 1e-7 * sa) << kPairs[i] << " f = " << f;
    }
    pairs.emplace_back(ReadHistory(Folder(i) / "STD.A20"), ReadHistory(Folder(i) / "STD_2.A20"));
    ASSERT_EQ(pairs.back().first.acc.size(), pairs.back().second.acc.size()) << kPairs[i];
  }
  const PairReview v = ReviewPairs(pairs);
  std::printf("mean RotD100 / target over 0.2-2 s: lowest at least %.4f\n", v.lowest_ratio);
  EXPECT_GE(v.lowest_ratio, 1.10);  // measured 1.1193
  const std::string text = ReadFile(dir_.path() / "suite" / "suite.txt");
  EXPECT_NE(text.find("Verdict: the suite meets asce7-22"), std::string::npos) << text;
  EXPECT_NE(text.find("ASCE 7-22 16.2.3.3"), std::string::npos);
  EXPECT_NE(text.find("aim       each run matched to the target times 1.14"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Mean RotD100 of 11 pairs / target: lowest "), std::string::npos) << text;
  // suite.csv: each pair's RotD100 and the mean, the program's 180
  // directions between the reviewer's bounds (nine digits printed).
  std::istringstream csv(ReadFile(dir_.path() / "suite" / "suite.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line.rfind("period_s,target_g,mean_rotd100_g,01-PTMUGU_PHN_H1_rotd100_g", 0), 0u)
      << line;
  const std::vector<double> T = ReviewPeriods();
  size_t checked = 0;
  while (std::getline(csv, line)) {
    double period = 0.0, target = 0.0, mean = 0.0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &period, &target, &mean), 3);
    const auto at = std::find_if(T.begin(), T.end(),
                                 [&](double t) { return std::fabs(t - period) < 1e-8 * t; });
    if (at == T.end()) continue;
    const double radius = v.mean[static_cast<size_t>(at - T.begin())];
    EXPECT_LE(mean, radius * (1.0 + 1e-8)) << period;
    EXPECT_GE(mean, radius * kHalfDegree * (1.0 - 1e-8)) << period;
    ++checked;
  }
  EXPECT_EQ(checked, T.size());
  const std::string svg = ReadFile(dir_.path() / "suite" / "suite.svg");
  EXPECT_NE(svg.find("RotD100 of 11 pairs"), std::string::npos);
}

TEST_F(PairSuite, EightPairsFailTheAsce722RuleWithStatus3NamingTheCount) {
  const RunResult r = Run({kTarget, "--code", "asce7-22", kPeriods, "--baseline"}, 8);
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("fails: at least 11 pairs (8)"), std::string::npos) << r.out;
  EXPECT_NE(ReadFile(dir_.path() / "suite" / "suite.txt").find("  FAIL  at least 11 pairs: 8"),
            std::string::npos);
}

TEST_F(PairSuite, ScaleOnlyWritesBothComponentsOfAPairAsTheSeedsTimesOneFactorAndMeetsTheRule) {
  const RunResult r = Run({kTarget, "--code", "asce7-22", kPeriods, "--scale-only"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string text = ReadFile(dir_.path() / "suite" / "suite.txt");
  std::vector<std::pair<Record, Record>> pairs;
  for (int i = 0; i < kPairCount; ++i) {
    const std::string label = Folder(i).filename().string();
    const size_t at = text.find(label + "  factor ");
    ASSERT_NE(at, std::string::npos) << text;
    const double factor = std::stod(text.substr(text.find("factor ", at) + 7));
    std::printf("%s factor %.6f\n", kPairs[i], factor);
    Record written[2];
    for (int c = 0; c < 2; ++c) {
      const Record seed = ReadPeer(PairFile(kPairs[i], c + 1));
      written[c] = ReadPeer(Folder(i) / (std::string(kPairs[i]) + (c ? "_H1_2.AT2" : "_H1.AT2")));
      ASSERT_LE(written[c].acc.size(), seed.acc.size());
      ASSERT_GT(written[c].acc.size(), seed.acc.size() - 10);  // the common length of the pair
      EXPECT_EQ(written[c].dt, seed.dt);
      // The same factor for both components and every sample: the factor
      // printed to six decimals, the samples to eight digits.
      for (size_t j = 0; j < written[c].acc.size(); ++j) {
        ASSERT_NEAR(written[c].acc[j], factor * seed.acc[j], 1e-6 * Pga(seed) * factor)
            << kPairs[i] << " component " << c + 1 << " sample " << j;
      }
    }
    pairs.emplace_back(written[0], written[1]);
  }
  const PairReview v = ReviewPairs(pairs);
  std::printf("scaled: mean RotD100 / target over 0.2-2 s: lowest at least %.4f\n", v.lowest_ratio);
  EXPECT_GE(v.lowest_ratio, 0.90 * (1.0 - 5e-5));  // the 180 directions' bound, not the scale
  // The smallest common lift: the suite meets 0.90 by a hair.
  EXPECT_LT(v.lowest_ratio, 0.90 * 1.001);
  EXPECT_NE(text.find("Verdict: the suite meets asce7-22"), std::string::npos) << text;
  EXPECT_NE(text.find("ASCE 7-22 16.2.3.2"), std::string::npos);
}

TEST_F(PairSuite, SlicesOfPairsRunApartAreJudgedTogetherByTheirRotD100) {
  for (const char* shard : {"--shard=1/2", "--shard=2/2"}) {
    const RunResult r = Run({kTarget, kPeriods, shard}, 3);
    ASSERT_EQ(r.status, 0) << shard << r.err;
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(Folder(i) / "STD_2.A20")) << kPairs[i];
  const RunResult judged =
      RunProgram(dir_.path(), {"suite", "--judge", "suite", "--code", "asce7-22", kPeriods});
  EXPECT_EQ(judged.status, 3) << judged.out << judged.err;
  EXPECT_NE(judged.out.find("3 of 3 pairs judged"), std::string::npos) << judged.out;
  EXPECT_NE(judged.out.find("fails: at least 11 pairs (3)"), std::string::npos) << judged.out;
  // Single-record rules do not judge pairs.
  const RunResult ec8 = RunProgram(
      dir_.path(), {"suite", "--judge", "suite", "--code", "ec8", kPeriods, "--overwrite"});
  EXPECT_EQ(ec8.status, 2) << ec8.err;
  EXPECT_NE(ec8.err.find("are pairs"), std::string::npos) << ec8.err;
}

TEST(PairSuiteUsage, RefusesPairsWhereARuleOrTheSeedsDoNotFitWithStatus2) {
  ScratchDir dir("suite-pairs-usage");
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {{{"d", "f", "a", "b", "c", "--pairs"}, "two by two; got 3 seeds"},
               {{"d", "f", "a", "b", "--pairs", "--code", "ec8", kPeriods}, "no --pairs"},
               {{"d", "f", "a", "b", "--code", "asce7-22", kPeriods}, "give --pairs"},
               {{"d", "f", "a", "b", "--pairs", "--pair", "b"}, "not --pair"}};
  for (const auto& c : cases) {
    std::vector<std::string> words{"suite"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(dir.path(), words);
    EXPECT_EQ(r.status, 2) << c.named << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
}

TEST(PairSuiteSeeds, APairWhoseComponentsDifferInTheirStepFailsNamingBothFiles) {
  ScratchDir dir("suite-pairs-dt");
  CopyScenario(TestScenario("standard"), dir.path());
  fs::copy_file(PairFile("PTMUGU_PHN", 1), dir.path() / "A.AT2");  // DT 0.005 s
  fs::copy_file(PairFile("NORTHR_PTH", 2), dir.path() / "B.AT2");  // DT 0.02 s
  const RunResult r =
      RunProgram(dir.path(), {"suite", "deck.dat", "freq.dat", "A.AT2", "B.AT2", "--pairs"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("A.AT2 (DT 0.005 s) and"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("B.AT2 (DT 0.02"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace suite_pairs
}  // namespace rvtmatch::testing
