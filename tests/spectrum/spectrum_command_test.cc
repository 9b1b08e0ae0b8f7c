// The `spectrum` command as a user runs it: a PEER record or plain numbers
// in, CSV out, and one clear message for each kind of bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_helpers.h"
#include "spectrum_csv.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kHeader = "frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm";
constexpr const char* kPeerFile = "RSN8884_14383980_13873090.AT2";
constexpr double kPi = 3.141592653589793;

using Row = std::vector<double>;

// The data rows of the CSV; every line must end in CRLF.
std::vector<Row> CsvRows(const std::string& csv) {
  std::vector<Row> rows;
  std::istringstream lines(csv);
  std::string line;
  bool header = true;
  while (std::getline(lines, line)) {
    EXPECT_FALSE(line.empty()) << "empty line";
    EXPECT_EQ(line.back(), '\r') << line;
    line.pop_back();
    if (header) {
      EXPECT_EQ(line, kHeader);
      header = false;
      continue;
    }
    Row row;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(std::stod(field));
    EXPECT_EQ(row.size(), 5u) << line;
    rows.push_back(row);
  }
  return rows;
}

fs::path PeerPath() { return TestDataDir() / "peer" / kPeerFile; }

// The published PSA of kPeerFile at the given periods.
std::vector<double> PublishedPsa(const std::vector<double>& periods) {
  std::ifstream in(TestDataDir() / "peer" / "psa_5pct.tsv");
  std::vector<double> psa(periods.size(), -1.0);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string rsn, file;
    double period = 0.0, value = 0.0;
    if (line[0] == '#' || !(fields >> rsn >> file >> period >> value) || file != kPeerFile)
      continue;
    for (size_t i = 0; i < periods.size(); ++i) {
      if (period == periods[i]) psa[i] = value;
    }
  }
  return psa;
}

TEST(SpectrumCommand, PeerRecordAtGivenPeriodsMatchesThePublishedSpectrum) {
  // The exact double-precision oscillator agrees with the published values
  // to 7.3e-5 at worst (see the kernel's test); 9 printed digits add 5e-9.
  constexpr double kPublishedRel = 1e-4;
  constexpr double kPrintedRel = 1e-8;
  ScratchDir dir("spectrum-peer");
  const std::vector<double> periods = {0.01, 0.1, 0.3, 1.0, 4.0, 20.0};
  WriteFile(dir.path() / "periods.txt", "0.01\n0.1\n\n0.3\n1.0\n4.0\n20.0\n");
  const RunResult r =
      RunProgram(dir.path(), {"spectrum", PeerPath().string(), "--periods", "periods.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<Row> rows = CsvRows(r.out);
  ASSERT_EQ(rows.size(), periods.size());
  const std::vector<double> published = PublishedPsa(periods);
  for (size_t i = 0; i < rows.size(); ++i) {
    const double f = rows[i][0], T = rows[i][1], psa = rows[i][2], psv = rows[i][3],
                 sd = rows[i][4];
    EXPECT_NEAR(T / periods[i], 1.0, kPrintedRel);
    EXPECT_NEAR(f * T, 1.0, kPrintedRel);
    EXPECT_NEAR(psa / published[i], 1.0, kPublishedRel) << "T = " << periods[i];
    const double w = 2.0 * kPi * f;
    EXPECT_NEAR(psv / (w * sd), 1.0, kPrintedRel) << "PSV = ω·SD";
    EXPECT_NEAR(psa / (w * w * sd / 981.0), 1.0, kPrintedRel) << "PSA = ω²·SD (g)";
  }
}

TEST(SpectrumCommand, PlainNumbersWithTheirStepGiveTheSameCsvAsThePeerRecord) {
  // The PEER samples rewritten as plain numbers, three to a line, and the
  // PEER header put back in front of the same text: both must read the same
  // numbers and print the same bytes.
  ScratchDir dir("spectrum-plain");
  std::ifstream peer(PeerPath());
  std::string line, head, plain;
  for (int i = 0; i < 4; ++i) {
    std::getline(peer, line);
    head += line + "\n";
  }
  int count = 0;
  for (double a = 0.0; peer >> a;) plain += std::to_string(a) + (++count % 3 ? " " : "\n");
  WriteFile(dir.path() / "plain.txt", plain);
  WriteFile(dir.path() / "peer.AT2", head + plain);
  const RunResult from_peer = RunProgram(dir.path(), {"spectrum", "peer.AT2"});
  const RunResult from_plain = RunProgram(dir.path(), {"spectrum", "plain.txt", "--dt", "0.005"});
  ASSERT_EQ(from_peer.status, 0) << from_peer.err;
  ASSERT_EQ(from_plain.status, 0) << from_plain.err;
  EXPECT_EQ(from_plain.out, from_peer.out);
  const std::vector<Row> rows = CsvRows(from_plain.out);
  ASSERT_EQ(rows.size(), 100u) << "default: 100 frequencies";
  EXPECT_DOUBLE_EQ(rows.front()[0], 0.1);
  EXPECT_NEAR(rows.back()[0], 100.0, 1e-12);
  EXPECT_NEAR(rows[33][0], 1.0, 1e-12) << "log-spaced: a third of the way is 1 Hz";
}

TEST(SpectrumCommand, DampingInPercentGivesTheClosedFormOvershootOfAStep) {
  // A constant 0.3 g from rest: PSA = 0.3·(1 + exp(−πξ/sqrt(1 − ξ²))), the
  // first overshoot at half a damped period, here 25 steps of 0.01 s.
  constexpr double kPrintedRel = 1e-8;
  ScratchDir dir("spectrum-step");
  std::string record;
  for (int i = 0; i < 300; ++i) record += "0.3\n";
  WriteFile(dir.path() / "step.txt", record);
  const double xi = 0.02, root = std::sqrt(1.0 - xi * xi);
  const double f = 1.0 / (2.0 * 0.25 * root);
  std::ostringstream freq;
  freq.precision(17);
  freq << f << "\n";
  WriteFile(dir.path() / "freqs.txt", freq.str());
  const RunResult r = RunProgram(
      dir.path(), {"spectrum", "step.txt", "--dt=0.01", "--damping", "2", "--freqs", "freqs.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Row> rows = CsvRows(r.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(rows[0][2] / (0.3 * (1.0 + std::exp(-kPi * xi / root))), 1.0, kPrintedRel);
}

TEST(SpectrumCommand, OlderPeerHeaderGivesTheSameSpectrumAsTheCurrentOne) {
  ScratchDir dir("spectrum-old-header");
  const std::string head = "PEER STRONG MOTION DATABASE RECORD\nX\nACCELERATION IN G\n";
  const std::string samples = "0.01 -0.02 0.05\n0.03 -0.04 0.0\n";
  WriteFile(dir.path() / "old.AT2", head + "    6   0.0100   NPTS, DT\n" + samples);
  WriteFile(dir.path() / "new.AT2", head + "NPTS=      6, DT=   0.0100 SEC\n" + samples);
  const RunResult old_header = RunProgram(dir.path(), {"spectrum", "old.AT2"});
  const RunResult new_header = RunProgram(dir.path(), {"spectrum", "new.AT2"});
  ASSERT_EQ(old_header.status, 0) << old_header.err;
  EXPECT_EQ(old_header.out, new_header.out);
  EXPECT_EQ(CsvRows(old_header.out).size(), 100u);
}

// Runs `spectrum` in dir and returns its CSV, which must come with exit
// status 0 and nothing on standard error.
SpectrumTable SpectrumOf(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"spectrum"};
  all.insert(all.end(), args.begin(), args.end());
  const RunResult r = RunProgram(dir, all);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return ParseSpectrumCsv(r.out);
}

TEST(SpectrumCommand, PairGivesEachComponentAsAloneAndTheRotDOfThePair) {
  // The psa columns of a pair are, byte for byte, those of each component
  // alone; RotD100 takes 0° (the first component) among its angles and no
  // angle exceeds the peak radius; RotD50 ≤ RotD100.
  constexpr double kPrintedRel = 1e-8;
  ScratchDir dir("spectrum-pair");
  WriteFile(dir.path() / "periods.txt", "# s\n0.01\n0.05\n0.2\n1\n3\n10\n");
  const std::string h1 = (PeerFixtureDir() / kPeerH1).string();
  const std::string h2 = (PeerFixtureDir() / kPeerH2).string();
  const SpectrumTable pair = SpectrumOf(dir.path(), {h1, h2, "--periods", "periods.txt"});
  const SpectrumTable one = SpectrumOf(dir.path(), {h1, "--periods", "periods.txt"});
  const SpectrumTable two = SpectrumOf(dir.path(), {h2, "--periods", "periods.txt"});
  EXPECT_EQ(pair.header, "frequency_hz,period_s,psa_h1_g,psa_h2_g,rotd50_g,rotd100_g");
  ASSERT_EQ(pair.rows.size(), 6u);
  EXPECT_EQ(pair.Column(0), one.Column(0));
  EXPECT_EQ(pair.Column(1), one.Column(1));
  EXPECT_EQ(pair.Column(2), one.Column(2));
  EXPECT_EQ(pair.Column(3), two.Column(2));
  for (size_t i = 0; i < pair.rows.size(); ++i) {
    const double psa1 = pair.Value(i, 2), psa2 = pair.Value(i, 3);
    const double rotd50 = pair.Value(i, 4), rotd100 = pair.Value(i, 5);
    EXPECT_LE(rotd50, rotd100) << pair.rows[i][1] << " s";
    EXPECT_GE(rotd100, psa1) << pair.rows[i][1] << " s";
    EXPECT_LE(rotd100, std::hypot(psa1, psa2) * (1.0 + kPrintedRel)) << pair.rows[i][1] << " s";
  }
}

TEST(SpectrumCommand, SeveralDampingsGiveOneRowPerDampingAndPeriodAsSingleCallsDo) {
  ScratchDir dir("spectrum-dampings");
  WriteFile(dir.path() / "periods.txt", "0.02\n0.5\n4\n");
  const std::string h1 = (PeerFixtureDir() / kPeerH1).string();
  const std::string h2 = (PeerFixtureDir() / kPeerH2).string();
  for (const std::vector<std::string>& records :
       {std::vector<std::string>{h1}, std::vector<std::string>{h1, h2}}) {
    std::vector<std::string> args = records;
    args.insert(args.end(), {"--periods", "periods.txt", "--damping", "2,5,10"});
    const SpectrumTable all = SpectrumOf(dir.path(), args);
    EXPECT_EQ(all.header.rfind("damping_percent,frequency_hz,period_s,", 0), 0u) << all.header;
    ASSERT_EQ(all.rows.size(), 9u);
    const std::vector<std::string> dampings = {"2", "5", "10"};
    for (size_t d = 0; d < dampings.size(); ++d) {
      args.back() = dampings[d];
      const SpectrumTable one = SpectrumOf(dir.path(), args);
      EXPECT_EQ("damping_percent," + one.header, all.header);
      for (size_t i = 0; i < one.rows.size(); ++i) {
        std::vector<std::string> row = all.rows[3 * d + i];
        EXPECT_EQ(row.front(), dampings[d]);
        row.erase(row.begin());
        EXPECT_EQ(row, one.rows[i]) << "damping " << dampings[d] << ", row " << i;
      }
    }
  }
}

TEST(SpectrumCommand, PairOfUnequalLengthsUsesTheCommonLengthAndSaysSo) {
  ScratchDir dir("spectrum-pair-lengths");
  std::string longer, shorter;
  for (int i = 0; i < 400; ++i) {
    const std::string a = std::to_string(0.1 * std::sin(0.37 * i)) + "\n";
    const std::string b = std::to_string(0.05 * std::cos(0.21 * i)) + "\n";
    longer += a;
    if (i < 250) shorter += b;
  }
  std::string cut;
  for (size_t at = 0, n = 0; n < 250; ++n) {
    const size_t end = longer.find('\n', at) + 1;
    cut += longer.substr(at, end - at);
    at = end;
  }
  WriteFile(dir.path() / "long.txt", longer);
  WriteFile(dir.path() / "short.txt", shorter);
  WriteFile(dir.path() / "cut.txt", cut);
  const RunResult r = RunProgram(dir.path(), {"spectrum", "long.txt", "short.txt", "--dt", "0.01"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "rvtmatch spectrum: warning: long.txt has 400 samples and short.txt 250; the first "
            "250 of each are used\n");
  const RunResult same =
      RunProgram(dir.path(), {"spectrum", "cut.txt", "short.txt", "--dt", "0.01"});
  EXPECT_EQ(r.out, same.out);
}

struct BadCall {
  const char* name;
  std::optional<std::string> record_text;  // written as rec.txt when given
  std::vector<std::string> args;
  int status;
  const char* message;
};

void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }

class SpectrumCommandFailure : public ::testing::TestWithParam<BadCall> {};

TEST_P(SpectrumCommandFailure, StopsWithOneMessageAndNoOutput) {
  const BadCall& c = GetParam();
  ScratchDir dir(c.name);
  if (c.record_text) WriteFile(dir.path() / "rec.txt", *c.record_text);
  WriteFile(dir.path() / "bad_freqs.txt", "1.0\n2.5\n-3\n");
  std::vector<std::string> args = {"spectrum"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult r = RunProgram(dir.path(), args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_THAT(r.err, HasSubstr(c.message));
  EXPECT_EQ(r.out, "");
}

const std::string kPeerHead =
    "PEER NGA STRONG MOTION DATABASE RECORD\nX\nACCELERATION TIME SERIES IN UNITS OF G\n";

INSTANTIATE_TEST_SUITE_P(
    BadInputs, SpectrumCommandFailure,
    ::testing::Values(
        BadCall{"unreadable_sample",
                "0.1 0.2\n0.3 O.4\n",
                {"rec.txt", "--dt", "0.01"},
                1,
                "unreadable sample 'O.4' in line 2 of rec.txt"},
        BadCall{"plain_without_dt", "0.1 0.2 0.3\n0.4\n", {"rec.txt"}, 1, "--dt"},
        BadCall{"count_not_npts",
                kPeerHead + "NPTS=      5, DT=   0.010 SEC\n1 2 3 4\n",
                {"rec.txt"},
                1,
                "4 samples where the header gives NPTS = 5"},
        BadCall{"peer_with_dt",
                kPeerHead + "NPTS=      2, DT=   0.010 SEC\n1 2\n",
                {"rec.txt", "--dt", "0.01"},
                1,
                "in line 4 of rec.txt"},
        BadCall{"missing_record", std::nullopt, {"none.AT2"}, 1, "none.AT2"},
        BadCall{"one_sample", "0.1\n", {"rec.txt", "--dt", "0.01"}, 1, "at least two"},
        BadCall{"negative_frequency",
                "0.1 0.2\n",
                {"rec.txt", "--dt", "0.01", "--freqs", "bad_freqs.txt"},
                1,
                "in line 3 of bad_freqs.txt"},
        BadCall{"unknown_option", "0.1 0.2\n", {"rec.txt", "--dump"}, 2, "unknown option '--dump'"},
        BadCall{"no_record", std::nullopt, {"--dt", "0.01"}, 2, "no RECORD"},
        BadCall{"bad_damping",
                "0.1 0.2\n",
                {"rec.txt", "--dt", "0.01", "--damping", "120"},
                2,
                "--damping"},
        BadCall{"bad_dt", "0.1 0.2\n", {"rec.txt", "--dt", "zero"}, 2, "--dt"}),
    [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

TEST(SpectrumCommand, LongPeriodsGiveThePeakGroundDisplacementAndVanishingPsa) {
  // A 1-s record at periods up to 1e9 s: SD tends to the peak displacement
  // of the ground, integrated from rest in long double here (exact for an
  // acceleration linear between samples), and PSA = ω²·SD to zero. The
  // oscillator departs from the free mass by about ξω times the duration:
  // 3e-7 at 1e6 s; at 1e9 s (3e-10) what is left is the printing to nine
  // digits (up to 5e-9; measured 1.8e-9).
  constexpr double kFreeMassAt1e6 = 1e-6;
  constexpr double kNinePrintedDigits = 1e-8;
  ScratchDir dir("long-periods");
  std::string samples;
  std::vector<long double> acc;
  for (int i = 0; i <= 100; ++i) {
    const double a = 0.3 * std::sin(2.0 * kPi * 1.5 * 0.01 * i) + 0.05 * std::cos(0.7 * i);
    char text[32];
    std::snprintf(text, sizeof text, "%.17g\n", a);
    samples += text;
    acc.push_back(std::stold(text));
  }
  long double u = 0.0L, v = 0.0L, pgd = 0.0L;
  const long double h = 0.01L;
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    const long double da = acc[i + 1] - acc[i];
    u += h * v + h * h * (acc[i] / 2 + da / 6);
    v += h * (acc[i] + da / 2);
    pgd = std::max(pgd, std::fabs(u));
  }
  const double pgd_cm = static_cast<double>(pgd * 981.0L);
  WriteFile(dir.path() / "rec.txt", samples);
  WriteFile(dir.path() / "p.txt", "1e6\n1e9\n");
  const RunResult r =
      RunProgram(dir.path(), {"spectrum", "rec.txt", "--dt", "0.01", "--periods", "p.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Row> rows = CsvRows(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(rows[0][4] / pgd_cm, 1.0, kFreeMassAt1e6);
  EXPECT_NEAR(rows[1][4] / pgd_cm, 1.0, kNinePrintedDigits);
  EXPECT_LT(rows[0][2], 1e-11);
  EXPECT_LT(rows[1][2], rows[0][2] * 1e-5);
}

TEST(ConsoleEchoes, NamesFromTheCommandLineAndTheFilesAreMadePrintable) {
  // An escape sequence in an option or a file name (a clear-screen, a window
  // title) reaches the terminal as text, not as a command to it.
  const std::string esc = "\x1b[2J\x1b]0;x\x07";
  const std::string shown = "\\x1B[2J\\x1B]0;x\\x07";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  ScratchDir dir("console-echoes");
  WriteFile(dir.path() / "rec.txt", "0.1 0.2\n");
  WriteFile(dir.path() / "bad.txt", "0.1 \x1b[2J\x07\n");
  for (const Case& c : {
           Case{{"spectrum", "rec.txt", "--dump" + esc}, 2, "unknown option '--dump" + shown + "'"},
           Case{{"spectrum", "none" + esc + ".AT2"}, 1, "'none" + shown + ".AT2' does not exist"},
           Case{{"spectrum", "rec.txt", "--dt", "0.01", "--freqs", "f" + esc},
                1,
                "'f" + shown + "' does not exist"},
           Case{{"spectrum", "rec.txt", "--units", esc}, 2, "not '" + shown + "'"},
           Case{{"spectrum", "bad.txt", "--dt", "0.01"}, 1, "unreadable sample '\\x1B[2J"},
           Case{{"--plot" + esc}, 2, "--plot" + shown},
           Case{{"deck" + esc, "report.txt", "freq.dat"}, 1, "'deck" + shown + "'"},
       }) {
    const RunResult r = RunProgram(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  }
}

TEST(SpectrumCommand, DampingsBelowHalfAPercentWarnThatDampingIsInPercent) {
  ScratchDir dir("small-damping");
  WriteFile(dir.path() / "rec.txt", "0.1 0.2 0.1 0\n");
  struct Case {
    std::string dampings;
    std::string warnings;
  };
  const std::string w = "rvtmatch spectrum: warning: --damping ";
  for (const Case& c :
       {Case{"0.05", w + "0.05 is taken as 0.05 % of critical (damping is in percent: 5 % is "
                         "written 5, not 0.05)\n"},
        Case{"0.2,5,0.49", w +
                               "0.2 is taken as 0.2 % of critical (damping is in percent: 5 % is "
                               "written 5, not 0.05)\n" +
                               w +
                               "0.49 is taken as 0.49 % of critical (damping is in percent: "
                               "5 % is written 5, not 0.05)\n"},
        Case{"0,0.5,5", ""}}) {
    const RunResult r =
        RunProgram(dir.path(), {"spectrum", "rec.txt", "--dt", "0.01", "--damping", c.dampings});
    EXPECT_EQ(r.status, 0) << c.dampings;
    EXPECT_EQ(r.err, c.warnings) << c.dampings;
    EXPECT_THAT(r.out, HasSubstr(kHeader));
  }
}

TEST(SpectrumCommand, HelpPrintsTheUsageAndTheColumns) {
  ScratchDir dir("spectrum-help");
  const RunResult r = RunProgram(dir.path(), {"spectrum", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Usage: rvtmatch spectrum RECORD"));
  EXPECT_THAT(r.out, HasSubstr(kHeader));
  for (const char* said : {"comma- or semicolon-separated columns", "no upper limit",
                           "a FIFO, a pipe or a device is refused", "0.05 means 0.05 %"}) {
    EXPECT_THAT(r.out, HasSubstr(said));
  }
}

}  // namespace
}  // namespace rvtmatch::testing
