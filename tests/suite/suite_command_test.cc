// Whole suites run as a user runs them, judged as a reviewer does: the
// records written are read back and their spectra computed here
// (independent_spectrum.h) at 100 periods per decade, against the code's
// spectrum computed here from the clause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output/png_check.h"
#include "run_helpers.h"
#include "suite/independent_spectrum.h"
#include "suite/suite_records.h"

namespace rvtmatch::testing {
namespace {

namespace fs = std::filesystem;

const char* const kSeeds[] = {"PTMUGU_PHN_H1",  "COYOTELK_G04_H1", "COALINGA_PG6_H1",
                              "PALMSPR_INO_H1", "LOMAP_SFS_H1",    "IMPVALL_E06_H1",
                              "NORTHR_SCS_H1"};

// EN 1998-1 3.2.2.2, ground C, type 1 (table 3.2: S 1.15, TB 0.2, TC 0.6,
// TD 2.0), ag = 0.25 g, 5 % damping (eta = 1).
double Ec8C1(double T) {
  const double ag = 0.25, S = 1.15, TB = 0.2, TC = 0.6, TD = 2.0;
  if (T <= TB) return ag * S * (1.0 + T / TB * 1.5);
  if (T <= TC) return ag * S * 2.5;
  if (T <= TD) return ag * S * 2.5 * TC / T;
  return ag * S * 2.5 * TC * TD / (T * T);
}
constexpr const char* kEc8Target = "--target=ec8:ag=0.25,ground=C,type=1";
constexpr double kTlo = 0.1, kThi = 1.0;  // 0.2 T1 to 2 T1 for T1 = 0.5 s

// Periods of the reviewer's check: 100 a decade over the range.
std::vector<double> ReviewPeriods() {
  std::vector<double> T;
  for (int k = 0; k <= 100; ++k) T.push_back(kTlo * std::pow(kThi / kTlo, k / 100.0));
  return T;
}

struct Review {
  double lowest_ratio = 1e9, mean_pga = 0.0;
  std::vector<double> mean;
};

// The mean of the records' 5 % spectra against the code over the range.
Review ReviewSuite(const std::vector<Record>& records) {
  const std::vector<double> T = ReviewPeriods();
  Review v;
  v.mean.assign(T.size(), 0.0);
  for (const Record& r : records) {
    for (size_t k = 0; k < T.size(); ++k) v.mean[k] += IndependentPsa(r.acc, r.dt, 0.05, T[k]);
    v.mean_pga += Pga(r);
  }
  for (size_t k = 0; k < T.size(); ++k) {
    v.mean[k] /= static_cast<double>(records.size());
    v.lowest_ratio = std::min(v.lowest_ratio, v.mean[k] / Ec8C1(T[k]));
  }
  v.mean_pga /= static_cast<double>(records.size());
  return v;
}

class Suite : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyScenario(TestScenario("standard"), dir_.path());
    for (const char* s : kSeeds) {
      fs::copy_file(TestDataDir() / "suite" / (std::string(s) + ".AT2"),
                    dir_.path() / (std::string(s) + ".AT2"));
    }
  }
  RunResult Run(std::vector<std::string> args, int seeds = 7) {
    std::vector<std::string> words{"suite", "deck.dat", "freq.dat"};
    for (int i = 0; i < seeds; ++i) words.push_back(std::string(kSeeds[i]) + ".AT2");
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(dir_.path(), words);
  }
  fs::path Folder(int i) const {
    char nn[8];
    std::snprintf(nn, sizeof nn, "%02d-", i + 1);
    return dir_.path() / "suite" / (nn + std::string(kSeeds[i]));
  }
  ScratchDir dir_{"suite"};
};

TEST(IndependentPsa, AgreesWithTheSpectrumCommandOnARecordedComponent) {
  ScratchDir dir("independent-psa");
  const fs::path seed = TestDataDir() / "suite" / "COYOTELK_G04_H1.AT2";
  WriteFile(dir.path() / "periods.txt", "0.02\n0.1\n0.3\n1.0\n3.0\n");
  const RunResult r =
      RunProgram(dir.path(), {"spectrum", seed.string(), "--periods", "periods.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Record rec = ReadPeer(seed);
  std::istringstream csv(r.out);
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    double f = 0.0, T = 0.0, psa = 0.0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &f, &T, &psa), 3);
    // Two exact solutions in double and long double, the command's printed
    // to nine significant digits: agreement to that rounding (measured
    // 1.3e-9 at most).
    EXPECT_NEAR(IndependentPsa(rec.acc, rec.dt, 0.05, T), psa, 2e-9 * psa) << "T = " << T;
  }
}

TEST_F(Suite, SevenRecordsMatchedToTheEc8SpectrumMeetItsRuleAsAReviewerJudgesIt) {
  const RunResult r =
      Run({kEc8Target, "--code", "ec8", "--periods=0.1,1.0", "--baseline", "--preserve-seed"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<Record> records;
  for (int i = 0; i < 7; ++i) {
    // The target each run was given is the code's spectrum: its design
    // points (deck record 14 of the run's deck) are the clause's values.
    std::istringstream deck(ReadFile(Folder(i) / "deck.dat"));
    std::string line;
    for (int l = 0; l < 10; ++l) std::getline(deck, line);
    int count = 0;
    deck >> count;
    ASSERT_GT(count, 100);
    ASSERT_LE(count, 303);
    for (int p = 0; p < count; ++p) {
      double f = 0.0, sa = 0.0;
      deck >> f >> sa;
      // Nine significant digits written, read as single precision.
      ASSERT_NEAR(sa, Ec8C1(1.0 / f), 1e-7 * sa) << kSeeds[i] << " f = " << f;
    }
    records.push_back(ReadHistory(Folder(i) / "STD.A20"));
  }
  const Review v = ReviewSuite(records);
  EXPECT_GE(v.lowest_ratio, 0.90);     // measured 0.989
  EXPECT_GE(v.mean_pga, 0.25 * 1.15);  // ag·S; measured 0.352 g
  const std::string text = ReadFile(dir_.path() / "suite" / "suite.txt");
  EXPECT_NE(text.find("Verdict: the suite meets ec8"), std::string::npos) << text;
  EXPECT_NE(text.find("EN 1998-1 3.2.3.1.2"), std::string::npos);
  // The program's figure is the reviewer's, to the digits it prints.
  char lowest[32];
  std::snprintf(lowest, sizeof lowest, "lowest %.4f", v.lowest_ratio);
  EXPECT_NE(text.find(std::string("Mean of 7 records / target: ") + lowest), std::string::npos)
      << text;
}

TEST_F(Suite, TwoRecordsFailTheEc8RuleWithStatus3NamingTheCountAndWriteEveryFile) {
  const RunResult r = Run({kEc8Target, "--code", "ec8", "--periods=0.1,1.0"}, 2);
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("fails: at least 3 records (2)"), std::string::npos) << r.out;
  for (const char* f : {"suite.txt", "suite.csv", "suite.svg"}) {
    EXPECT_TRUE(fs::exists(dir_.path() / "suite" / f)) << f;
  }
  EXPECT_NE(ReadFile(dir_.path() / "suite" / "suite.txt").find("  FAIL  at least 3 records: 2"),
            std::string::npos);
}

TEST_F(Suite, ScaleOnlyWritesEachRecordAsItsSeedTimesOneFactorAndMeetsTheRule) {
  const RunResult r = Run({kEc8Target, "--code", "ec8", "--periods=0.1,1.0", "--scale-only"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string text = ReadFile(dir_.path() / "suite" / "suite.txt");
  std::vector<Record> records;
  for (int i = 0; i < 7; ++i) {
    const size_t at = text.find(std::string(kSeeds[i]) + "  factor ");
    ASSERT_NE(at, std::string::npos) << text;
    const double factor = std::stod(text.substr(text.find("factor ", at) + 7));
    const Record seed = ReadPeer(dir_.path() / (std::string(kSeeds[i]) + ".AT2"));
    const Record written = ReadPeer(Folder(i) / (std::string(kSeeds[i]) + ".AT2"));
    ASSERT_EQ(written.acc.size(), seed.acc.size());
    EXPECT_EQ(written.dt, seed.dt);
    // One factor for every sample: the factor printed to six decimals, the
    // samples to eight digits.
    for (size_t j = 0; j < seed.acc.size(); ++j) {
      ASSERT_NEAR(written.acc[j], factor * seed.acc[j], 1e-6 * Pga(seed) * factor)
          << kSeeds[i] << " sample " << j;
    }
    records.push_back(written);
  }
  const Review v = ReviewSuite(records);
  EXPECT_GE(v.lowest_ratio, 0.90);
  EXPECT_GE(v.mean_pga, 0.25 * 1.15);
  // The smallest lift: the suite meets the rule by a hair at one of its
  // criteria (the spectrum or the PGA).
  EXPECT_TRUE(v.lowest_ratio < 0.9 * 1.001 || v.mean_pga < 0.25 * 1.15 * 1.001)
      << v.lowest_ratio << " " << v.mean_pga;
}

TEST_F(Suite, AFailedRunIsReportedWhileTheOthersGoOnAndTheSuiteEndsWithStatus1) {
  WriteFile(dir_.path() / "broken.AT2", "not a record\n");
  const RunResult r = RunProgram(dir_.path(), {"suite", "deck.dat", "freq.dat", "broken.AT2",
                                               std::string(kSeeds[0]) + ".AT2", kEc8Target});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("01-broken failed"), std::string::npos) << r.err;
  const std::string text = ReadFile(dir_.path() / "suite" / "suite.txt");
  EXPECT_NE(text.find("FAILED: "), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(dir_.path() / "suite" / ("02-" + std::string(kSeeds[0])) / "STD.A20"));
}

TEST_F(Suite, SlicesRunApartAreJudgedTogetherAsTheWholeSuite) {
  for (const char* shard : {"--shard=1/3", "--shard=2/3", "--shard=3/3"}) {
    const RunResult r = Run({kEc8Target, "--periods=0.1,1.0", shard});
    ASSERT_EQ(r.status, 0) << shard << r.err;
    EXPECT_FALSE(fs::exists(dir_.path() / "suite" / "suite.txt"));
  }
  const RunResult judged =
      RunProgram(dir_.path(), {"suite", "--judge", "suite", "--code", "ec8", "--periods=0.1,1"});
  EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
  EXPECT_NE(judged.out.find("7 of 7 records judged"), std::string::npos) << judged.out;
}

TEST(SuiteSeeds, AreReadInTheDecksOwnSeedLayoutAsWellAsAsPeerFiles) {
  ScratchDir dir("suite-deck-layout");
  const fs::path named = TestDataDir() / "golden-runs" / "named_seed";
  for (const char* f : {"deck.dat", "freq.dat", "SEED2048.ACC"}) {
    fs::copy_file(named / f, dir.path() / f);
  }
  fs::copy_file(TestDataDir() / "suite" / "COALINGA_PG6_H1.AT2",
                dir.path() / "COALINGA_PG6_H1.AT2");
  const RunResult r = RunProgram(dir.path(), {"suite", "deck.dat", "freq.dat", "SEED2048.ACC",
                                              "COALINGA_PG6_H1.AT2", "--out", "s", "--jobs", "1"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The deck-layout seed (3 header lines, "(4(1X,E14.7))", 2048 samples)
  // reaches its run with every sample as the file gives it.
  std::istringstream original(ReadFile(dir.path() / "SEED2048.ACC"));
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(original, line);
  std::vector<double> want;
  for (double x; original >> x;) want.push_back(x);
  ASSERT_EQ(want.size(), 2048u);
  std::istringstream copy(ReadFile(dir.path() / "s" / "01-SEED2048" / "seed.txt"));
  std::getline(copy, line);
  for (size_t j = 0; j < want.size(); ++j) {
    double x = 0.0;
    ASSERT_TRUE(copy >> x);
    ASSERT_EQ(static_cast<float>(x), static_cast<float>(want[j])) << "sample " << j + 1;
  }
  for (const char* run : {"01-SEED2048", "02-COALINGA_PG6_H1"}) {
    EXPECT_TRUE(fs::exists(dir.path() / "s" / run / "USR.A02")) << run;
  }
  EXPECT_NE(ReadFile(dir.path() / "s" / "suite.txt").find("not judged"), std::string::npos);
}

TEST(SuiteUsage, RefusesAWrongCommandLineWithStatus2NamingTheOption) {
  ScratchDir dir("suite-usage");
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {{{"d", "f", "s", "--pairs"}, "--pairs"},
               {{"d", "f", "s", "--code", "ec8"}, "--periods"},
               {{"d", "f"}, "SEED"},
               {{"d", "f", "s", "--code", "uk"}, "--code"},
               {{"d", "f", "s", "--jobs", "0"}, "--jobs"},
               {{"d", "f", "s", "--shard", "3/2"}, "--shard"},
               {{"d", "f", "s", "--target", "ec8:ag=0.2"}, "ground"},
               {{"d", "f", "s", "--nonsense"}, "--nonsense"},
               {{"d", "f", "s", "--out", "/tmp/elsewhere"}, "inside the working folder"},
               {{"--judge", "../suite"}, "inside the working folder"}};
  for (const auto& c : cases) {
    std::vector<std::string> words{"suite"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(dir.path(), words);
    EXPECT_EQ(r.status, 2) << c.named << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: rvtmatch suite"), std::string::npos);
  }
}

TEST_F(Suite, PlotRendersInHeadlessChromiumWithRecordsMeanTargetAndRange) {
  const fs::path chromium = "/usr/bin/chromium";
  if (!fs::exists(chromium)) {
    GTEST_SKIP() << "/usr/bin/chromium is not installed (Debian package 'chromium'); "
                    "the rendering check needs it";
  }
  ASSERT_EQ(Run({kEc8Target, "--code", "ec8", "--periods=0.1,1.0"}, 3).status, 0);
  const fs::path png = dir_.path() / "suite.png";
  const std::string command =
      chromium.string() +
      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync"
      " --user-data-dir='" +
      (dir_.path() / "profile").string() + "' --screenshot='" + png.string() +
      "' --window-size=900,600 'file://" + (dir_.path() / "suite" / "suite.svg").string() +
      "' > '" + (dir_.path() / "chromium.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir_.path() / "chromium.log");
  std::string error;
  const auto image = DecodePng(ReadFile(png), &error);
  ASSERT_TRUE(image.has_value()) << error;
  size_t red = 0, dark_blue = 0, shade = 0;
  for (size_t p = 0; p + 2 < image->rgb.size(); p += 3) {
    const int r = image->rgb[p], g = image->rgb[p + 1], b = image->rgb[p + 2];
    if (r > 180 && g < 80 && b < 80) ++red;                            // target, limit
    if (b > 120 && r < 40 && g < 110) ++dark_blue;                     // the mean
    if (r > 240 && g > 200 && g < 245 && b > 150 && b < 225) ++shade;  // range shaded
  }
  // A blank or text-only picture has none of these; measured 986 dark blue
  // pixels of the mean of three records.
  EXPECT_GT(red, 1000u);
  EXPECT_GT(dark_blue, 500u);
  EXPECT_GT(shade, 20000u);
}

}  // namespace
}  // namespace rvtmatch::testing
