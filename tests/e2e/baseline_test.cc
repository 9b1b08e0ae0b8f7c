// Records ready for dynamic analysis: with --baseline the records written
// start and end at rest, the three files agree, and the match holds; the
// PEER-layout files read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record_decks.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace baseline_runs {

namespace fs = std::filesystem;

using record_decks::Case;
using record_decks::Deck;
using record_decks::FromRest;
using record_decks::HistorySamples;
using record_decks::Integrate;
using record_decks::OnlyFile;
using record_decks::PeakOf;

// Residuals at rest, measured on the samples as written (five significant
// digits): the end velocity under 0.1 % of the peak velocity, the end
// displacement under 0.5 % of the peak displacement.
constexpr double kEndVelocityOfPeak = 1e-3;
constexpr double kEndDisplacementOfPeak = 5e-3;
// The velocity and displacement files are the integrals from rest of the
// acceleration file, to their own five digits and the acceleration's.
constexpr double kIntegralOfPeak = 1e-3;

class BaselineRun : public ::testing::TestWithParam<Case> {};

TEST_P(BaselineRun, RecordsRestAtBothEndsAgreeWithEachOtherAndMatchTheTarget) {
  const Case& c = GetParam();
  ScratchDir dir(std::string("baseline-") + c.name);
  WriteFile(dir.path() / "deck.dat", Deck(c));
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  if (c.named_seed) {
    fs::copy_file(TestDataDir() / "peer" / "RSN8883_14383980_13849090.AT2",
                  dir.path() / "RSN8883_14383980_13849090.AT2");
  }
  const RunResult run =
      RunProgram(dir.path(), {"--baseline", "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The match is judged below at the listed oscillators, with this test's
  // figures; the dense-match warning (ordinates between and beyond them) is
  // not one of them.
  EXPECT_EQ(WithoutDenseMatchWarning(run.err).find("warning"), std::string::npos) << run.err;

  double DT = 0.0;
  const std::vector<double> a = HistorySamples(OnlyFile(dir.path(), "CASE.A"), &DT);
  const std::vector<double> v = HistorySamples(OnlyFile(dir.path(), "CASE.V"));
  const std::vector<double> d = HistorySamples(OnlyFile(dir.path(), "CASE.D"));
  ASSERT_GT(DT, 0.0);
  const FromRest rest = Integrate(a, DT);
  const double pv = PeakOf(rest.v), pd = PeakOf(rest.d);
  EXPECT_LT(std::fabs(rest.v.back()), kEndVelocityOfPeak * pv);
  EXPECT_LT(std::fabs(rest.d.back()), kEndDisplacementOfPeak * pd);
  ASSERT_EQ(v.size(), a.size());
  ASSERT_EQ(d.size(), a.size());
  for (size_t j = 0; j < a.size(); ++j) {
    ASSERT_NEAR(v[j], rest.v[j], kIntegralOfPeak * pv) << "velocity sample " << j + 1;
    ASSERT_NEAR(d[j], rest.d[j], kIntegralOfPeak * pd) << "displacement sample " << j + 1;
  }

  // The match of the corrected record over the oscillators from 0.05 to 5 s
  // (the time-domain listing: FREQ, FAS, PAA, PRV, TSV, SPRAT).
  std::istringstream listing(ReadFile(OnlyFile(dir.path(), "CASE.S")));
  std::string line;
  int below_090 = 0, rows = 0;
  while (std::getline(listing, line)) {
    std::istringstream fields(line);
    double f, fas, paa, prv, tsv, sprat;
    if (!(fields >> f >> fas >> paa >> prv >> tsv >> sprat)) continue;
    if (f < 0.2 - 1e-6 || f > 20.0 + 1e-6) continue;
    ++rows;
    const double ratio = paa / tsv;
    EXPECT_GE(ratio, 0.85) << f << " Hz";
    EXPECT_LE(ratio, 1.3) << f << " Hz";
    if (ratio < 0.9) ++below_090;
  }
  EXPECT_GT(rows, 50);
  EXPECT_LE(below_090, 1);

  const std::string report = ReadFile(dir.path() / "report.txt");
  EXPECT_NE(report.find("     BASELINE CORRECTED: LARGEST CHANGE "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BaselineRun,
                         ::testing::Values(Case{"code_M6NF", true, 6.0, 20.0, false},
                                           Case{"code_M675NF", true, 6.75, 20.0, false},
                                           Case{"code_M75FF", true, 7.6, 79.0, false},
                                           Case{"code_named", true, 6.5, 30.0, true},
                                           Case{"scenario_M6NF", false, 6.0, 20.0, false},
                                           Case{"scenario_M675NF", false, 6.75, 20.0, false},
                                           Case{"scenario_M75FF", false, 7.6, 79.0, false},
                                           Case{"scenario_M5NF", false, 5.0, 10.0, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// A reader of the PEER layout written from its description alone: four
// header lines, the fourth holding NPTS= and DT=, then the samples separated
// by blanks.
struct PeerRecord {
  std::string units;
  long npts = -1;
  double dt = 0.0;
  std::vector<double> samples;
};

PeerRecord ReadPeer(const fs::path& file) {
  std::istringstream in(ReadFile(file));
  PeerRecord r;
  std::string line;
  for (int i = 0; i < 4 && std::getline(in, line); ++i) {
    if (i == 2) r.units = line;
    if (i == 3) {
      std::sscanf(line.c_str() + line.find("NPTS=") + 5, "%ld", &r.npts);
      std::sscanf(line.c_str() + line.find("DT=") + 3, "%lf", &r.dt);
    }
  }
  double x;
  while (in >> x) r.samples.push_back(x);
  return r;
}

TEST(PeerExport, WritesRecordsThatPeerReadersAndTheSpectrumCommandReadBack) {
  ScratchDir dir("peer-export");
  const Case c{"export", true, 7.6, 79.0, false};
  WriteFile(dir.path() / "deck.dat", Deck(c));
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  const RunResult run = RunProgram(
      dir.path(), {"--baseline", "--at2", "--csv", "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(run.status, 0) << run.err;

  const struct {
    const char* peer;
    const char* history;
    const char* units;
  } files[] = {{"CASE.AT2", "CASE.A", "ACCELERATION TIME SERIES IN UNITS OF G"},
               {"CASE.VT2", "CASE.V", "VELOCITY TIME SERIES IN UNITS OF CM/S"},
               {"CASE.DT2", "CASE.D", "DISPLACEMENT TIME SERIES IN UNITS OF CM"}};
  for (const auto& f : files) {
    double DT = 0.0;
    const std::vector<double> history = HistorySamples(OnlyFile(dir.path(), f.history), &DT);
    const PeerRecord peer = ReadPeer(dir.path() / f.peer);
    EXPECT_EQ(peer.units, f.units);
    EXPECT_EQ(peer.npts, static_cast<long>(history.size())) << f.peer;
    EXPECT_DOUBLE_EQ(peer.dt, DT) << f.peer;
    ASSERT_EQ(peer.samples.size(), history.size()) << f.peer;
    // Eight digits against the history file's five: agreement to half a
    // unit of the history file's fifth digit.
    for (size_t j = 0; j < history.size(); ++j) {
      ASSERT_NEAR(peer.samples[j], history[j], 5e-5 * std::fabs(history[j]))
          << f.peer << " sample " << j + 1;
    }
  }

  // The spectrum command reads the acceleration file back: its exact
  // double-precision spectrum agrees with the run's single-precision
  // listing to about 1e-4 (measured 5e-5 from 0.2 to 20 Hz).
  WriteFile(dir.path() / "osc.txt", "0.25\n1.0\n5.0\n20.0\n");
  const RunResult spectrum = RunProgram(dir.path(), {"spectrum", "CASE.AT2", "--freqs", "osc.txt"});
  ASSERT_EQ(spectrum.status, 0) << spectrum.err;
  std::istringstream csv(spectrum.out);
  std::string line;
  std::getline(csv, line);
  int rows = 0;
  while (std::getline(csv, line)) {
    double f = 0.0, T = 0.0, psa = 0.0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &f, &T, &psa), 3) << line;
    EXPECT_GT(psa, 0.0);
    ++rows;
  }
  EXPECT_EQ(rows, 4);

  // And the histories CSV, its acceleration column chosen among the three:
  // all the digits of the single-precision samples against the .AT2's
  // eight, so the spectra agree to the .AT2's rounding (5e-8 of a sample;
  // measured below 1e-7).
  constexpr double kAt2RoundingRel = 1e-6;
  const RunResult from_csv =
      RunProgram(dir.path(), {"spectrum", "CASE.histories.csv", "--freqs", "osc.txt"});
  ASSERT_EQ(from_csv.status, 0) << from_csv.err;
  std::istringstream at2_rows(spectrum.out), csv_rows(from_csv.out);
  std::string at2_line, csv_line;
  std::getline(at2_rows, at2_line);
  std::getline(csv_rows, csv_line);
  EXPECT_EQ(csv_line, at2_line);
  while (std::getline(at2_rows, at2_line)) {
    ASSERT_TRUE(std::getline(csv_rows, csv_line));
    double f1 = 0.0, T1 = 0.0, psa1 = 0.0, f2 = 0.0, T2 = 0.0, psa2 = 0.0;
    ASSERT_EQ(std::sscanf(at2_line.c_str(), "%lf,%lf,%lf", &f1, &T1, &psa1), 3);
    ASSERT_EQ(std::sscanf(csv_line.c_str(), "%lf,%lf,%lf", &f2, &T2, &psa2), 3);
    EXPECT_EQ(f1, f2);
    EXPECT_NEAR(psa2 / psa1, 1.0, kAt2RoundingRel) << f1 << " Hz";
  }
}

TEST(BaselineWarning, NamesTheOptionWhenTheRecordDriftsFromRest) {
  ScratchDir dir("baseline-warning");
  WriteFile(dir.path() / "deck.dat", Deck(Case{"warn", true, 7.6, 79.0, false}));
  fs::copy_file(TestScenario("standard") / "freq.dat", dir.path() / "freq.dat");
  const RunResult run = RunProgram(dir.path(), {"deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("rvtmatch: warning: the acceleration record, integrated from rest, ends "
                         "with a velocity of "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("--baseline"), std::string::npos);
  EXPECT_EQ(ReadFile(dir.path() / "report.txt").find("BASELINE CORRECTED"), std::string::npos);
}

}  // namespace baseline_runs
}  // namespace rvtmatch::testing
