// The `spectrum` command's inputs as users write them (comment lines, a time
// column, units), what it refuses, and its bounds on time, memory and output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "output/peer.h"
#include "run_helpers.h"
#include "spectrum/spectrum_record.h"
#include "spectrum_csv.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The samples of a PEER fixture as text, one number to a line, and its
// first four lines.
struct PeerText {
  std::string head;
  std::vector<std::string> samples;
};

PeerText ReadPeerText(const std::string& file) {
  std::ifstream in(PeerFixtureDir() / file);
  PeerText t;
  std::string line;
  for (int i = 0; i < 4 && std::getline(in, line); ++i) t.head += line + "\n";
  for (std::string word; in >> word;) t.samples.push_back(word);
  return t;
}

RunResult Spectrum(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "spectrum");
  return RunProgram(dir, args);
}

TEST(SpectrumInputs, CommentLinesTimeColumnAndPeerHeaderGiveTheSameSpectrum) {
  // The same samples as a PEER file, as plain samples under a '#' header
  // with blank lines between, and as time and acceleration (times to three
  // decimals, their mean step 0.005 s): the same bytes out. The period list
  // has its own comment and blank lines.
  ScratchDir dir("spectrum-layouts");
  const PeerText peer = ReadPeerText(kPeerH2);
  std::string plain = "# RSN 8883, h2, g\n#\n", timed = "  # t (s)  a (g)\n";
  for (size_t i = 0; i < peer.samples.size(); ++i) {
    plain += peer.samples[i] + (i % 7 == 6 ? "\n\n" : " ");
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", 0.005 * static_cast<double>(i));
    timed += std::string(t) + "\t" + peer.samples[i] + "\r\n";
  }
  WriteFile(dir.path() / "plain.txt", plain);
  WriteFile(dir.path() / "timed.txt", timed);
  WriteFile(dir.path() / "periods.txt", "# periods (s)\n\n0.02\n   # short\n0.3\n\n2.0\n");
  const std::string peer_path = (PeerFixtureDir() / kPeerH2).string();
  const RunResult from_peer = Spectrum(dir.path(), {peer_path, "--periods", "periods.txt"});
  const RunResult from_plain =
      Spectrum(dir.path(), {"plain.txt", "--dt", "0.005", "--periods", "periods.txt"});
  const RunResult from_timed = Spectrum(dir.path(), {"timed.txt", "--periods", "periods.txt"});
  ASSERT_EQ(from_peer.status, 0) << from_peer.err;
  EXPECT_EQ(ParseSpectrumCsv(from_peer.out).rows.size(), 3u);
  EXPECT_EQ(from_plain.out, from_peer.out) << from_plain.err;
  EXPECT_EQ(from_timed.out, from_peer.out) << from_timed.err;
}

TEST(SpectrumInputs, SeparatedColumnsGiveTheSpectrumOfTheirAccelerationColumn) {
  // The samples of a PEER fixture laid out as spreadsheets write them: comma
  // or semicolon separated, with or without a header, quoted names, blanks
  // around the separators, CRLF, the acceleration column among others. Each
  // gives the bytes of the PEER record's spectrum.
  ScratchDir dir("spectrum-columns");
  const PeerText peer = ReadPeerText(kPeerH2);
  struct Layout {
    const char* name;
    std::string header;  // "" for none
    // One row from time t and acceleration a.
    std::string (*row)(const std::string& t, const std::string& a);
  };
  const Layout layouts[] = {
      {"comma_header.csv", "time, acceleration\n",
       [](const std::string& t, const std::string& a) { return t + ", " + a + "\n"; }},
      {"semicolon_header.csv", "t;acc\r\n",
       [](const std::string& t, const std::string& a) { return t + ";" + a + "\r\n"; }},
      {"comma_plain.csv", "# exported\n\n",
       [](const std::string& t, const std::string& a) { return t + "," + a + "\n"; }},
      {"unnamed_header.csv", "col1,col2\n",
       [](const std::string& t, const std::string& a) { return t + "," + a + ",\n"; }},
      {"histories.csv", "time (s),\"velocity, from rest (cm/s)\",acceleration (g),x\r\n",
       [](const std::string& t, const std::string& a) { return t + ",1.5," + a + ",-2\r\n"; }},
      {"acc_first.csv", "\"Acc. [g]\" ; \"Time [s]\"\n",
       [](const std::string& t, const std::string& a) { return a + " ; " + t + "\n"; }},
      {"time_named_second.csv", "ground motion,Time (s)\n",
       [](const std::string& t, const std::string& a) { return a + "," + t + "\n"; }},
  };
  const std::string peer_path = (PeerFixtureDir() / kPeerH2).string();
  const RunResult from_peer = Spectrum(dir.path(), {peer_path});
  ASSERT_EQ(from_peer.status, 0) << from_peer.err;
  for (const Layout& l : layouts) {
    std::string text = l.header;
    for (size_t i = 0; i < peer.samples.size(); ++i) {
      char t[32];
      std::snprintf(t, sizeof t, "%.3f", 0.005 * static_cast<double>(i));
      text += l.row(t, peer.samples[i]);
    }
    WriteFile(dir.path() / l.name, text);
    const RunResult r = Spectrum(dir.path(), {l.name});
    EXPECT_EQ(r.status, 0) << l.name << ": " << r.err;
    EXPECT_EQ(r.out, from_peer.out) << l.name;
  }
  // A single named column is samples, and takes its step from --dt.
  std::string samples = "acceleration (g)\n";
  for (const std::string& a : peer.samples) samples += a + "\n";
  WriteFile(dir.path() / "one.csv", samples);
  EXPECT_EQ(Spectrum(dir.path(), {"one.csv", "--dt", "0.005"}).out, from_peer.out);
}

TEST(SpectrumInputs, TheUnitInAColumnsNameIsTheUnitOfItsSamples) {
  // As --units gives it (1 g = 981 cm/s²), and --units may say it again.
  constexpr double kRescaledRel = 2e-9;  // as for --units, one rounding a sample
  ScratchDir dir("spectrum-column-units");
  const PeerText peer = ReadPeerText(kPeerH1);
  const SpectrumTable in_g =
      ParseSpectrumCsv(Spectrum(dir.path(), {(PeerFixtureDir() / kPeerH1).string()}).out);
  ASSERT_EQ(in_g.rows.size(), 100u);
  struct Case {
    const char* header;
    double per_g;
    std::vector<std::string> more_args;
  };
  for (const Case& c : {Case{"t (s),a (cm/s2)", 981.0, {}}, Case{"time;acc [m/s^2]", 9.81, {}},
                        Case{"time, acceleration (gal)", 981.0, {"--units", "cm/s2"}},
                        Case{"time,acc (m/s²)", 9.81, {"--units", "m/s2"}}}) {
    const char separator = std::string(c.header).find(';') != std::string::npos ? ';' : ',';
    std::string text = std::string(c.header) + "\n";
    char row[80];
    for (size_t i = 0; i < peer.samples.size(); ++i) {
      std::snprintf(row, sizeof row, "%.3f%c%.17g\n", 0.005 * static_cast<double>(i), separator,
                    std::stod(peer.samples[i]) * c.per_g);
      text += row;
    }
    WriteFile(dir.path() / "r.csv", text);
    std::vector<std::string> args = {"r.csv"};
    args.insert(args.end(), c.more_args.begin(), c.more_args.end());
    const RunResult r = Spectrum(dir.path(), args);
    ASSERT_EQ(r.status, 0) << c.header << ": " << r.err;
    const SpectrumTable scaled = ParseSpectrumCsv(r.out);
    ASSERT_EQ(scaled.rows.size(), in_g.rows.size());
    for (size_t i = 0; i < in_g.rows.size(); ++i) {
      EXPECT_NEAR(scaled.Value(i, 2) / in_g.Value(i, 2), 1.0, kRescaledRel) << c.header;
    }
  }
}

TEST(SpectrumInputs, UnitsOfPlainFilesAreTurnedIntoG) {
  // 1 g = 981 cm/s² = 9.81 m/s²; the division of every sample rounds, so
  // the spectra agree to a few units of the last of nine printed digits.
  constexpr double kRescaledRel = 2e-9;
  ScratchDir dir("spectrum-units");
  const PeerText peer = ReadPeerText(kPeerH1);
  std::string g, cm, m;
  char text[40];
  for (const std::string& s : peer.samples) {
    const double a = std::stod(s);
    g += s + "\n";
    std::snprintf(text, sizeof text, "%.17g\n", a * 981.0);
    cm += text;
    std::snprintf(text, sizeof text, "%.17g\n", a * 9.81);
    m += text;
  }
  WriteFile(dir.path() / "g.txt", g);
  WriteFile(dir.path() / "cm.txt", cm);
  WriteFile(dir.path() / "m.txt", m);
  const SpectrumTable in_g = ParseSpectrumCsv(Spectrum(dir.path(), {"g.txt", "--dt", "0.005"}).out);
  ASSERT_EQ(in_g.rows.size(), 100u);
  for (const auto& [file, unit] :
       {std::pair<const char*, const char*>{"cm.txt", "cm/s2"}, {"m.txt", "m/s2"}}) {
    const RunResult r = Spectrum(dir.path(), {file, "--dt", "0.005", "--units", unit});
    ASSERT_EQ(r.status, 0) << r.err;
    const SpectrumTable scaled = ParseSpectrumCsv(r.out);
    ASSERT_EQ(scaled.rows.size(), in_g.rows.size());
    for (size_t i = 0; i < in_g.rows.size(); ++i) {
      for (size_t k = 2; k < 5; ++k) {
        EXPECT_NEAR(scaled.Value(i, k) / in_g.Value(i, k), 1.0, kRescaledRel) << unit;
      }
    }
  }
}

TEST(SpectrumInputs, TheProgramsOwnAt2IsReadBackWhateverItsTitle) {
  // The title is free text on line 2: words naming other quantities, PEER's
  // own header words, control characters or nothing leave the record what
  // its units line says it is.
  const std::vector<float> samples = {0.0f, 0.125f, -0.25f, 0.0625f, 0.5f, -0.03125f, 0.0f};
  ScratchDir dir("at2-titles");
  for (const std::string title :
       {"NEAR-FAULT VELOCITY PULSE", "displacement-based design, velocity 30 cm/s",
        "NPTS= 9, DT= 0.5 SEC", "", "TAB\tAND\x1b[1m", "ACCELERATION? VELOCITY!"}) {
    const fs::path path = dir.path() / "run.AT2";
    WriteFile(path, PeerRecordText(HistoryKind::kAcceleration, title, 0.01f, samples));
    const GroundRecord r = ReadGroundRecord(path.string(), {});
    EXPECT_EQ(r.layout, RecordLayout::kPeer) << title;
    EXPECT_EQ(r.dt, 0.01) << title;
    ASSERT_EQ(r.acc_g.size(), samples.size()) << title;
    for (size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(r.acc_g[i], static_cast<double>(samples[i])) << title;
    }
  }
}

struct Refusal {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written in the folder
  std::vector<std::string> args;
  int status;
  const char* message;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class SpectrumRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SpectrumRefusal, StopsWithOneMessageAndNoOutput) {
  const Refusal& c = GetParam();
  ScratchDir dir(c.name);
  for (const auto& [name, text] : c.files) WriteFile(dir.path() / name, text);
  const RunResult r = Spectrum(dir.path(), c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_THAT(r.err, HasSubstr(c.message));
  EXPECT_EQ(r.out, "");
}

// n lines of the same text.
std::string Lines(int n, const std::string& line) {
  std::string text;
  for (int i = 0; i < n; ++i) text += line + "\n";
  return text;
}

const std::string kHead = "PEER NGA STRONG MOTION DATABASE RECORD\nX\n";
const std::string kSamples = "0.1 0.2 0.3\n0.2\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, SpectrumRefusal,
    ::testing::Values(
        Refusal{"velocity",
                {{"v.VT2", kHead + "VELOCITY TIME SERIES IN UNITS OF CM/S\n"
                                   "NPTS=      3, DT=   0.010 SEC\n1 2 3\n"}},
                {"v.VT2"},
                1,
                "the PEER record v.VT2 holds velocity (line 3 of its header)"},
        Refusal{"displacement",
                {{"d.DT2", kHead + "DISPLACEMENT TIME SERIES IN UNITS OF CM\n"
                                   "NPTS=      3, DT=   0.010 SEC\n1 2 3\n"}},
                {"d.DT2"},
                1,
                "holds displacement"},
        Refusal{"units_for_peer",
                {{"a.AT2", kHead + "ACCELERATION IN G\nNPTS=      3, DT=   0.010 SEC\n1 2 3\n"}},
                {"a.AT2", "--units", "cm/s2"},
                1,
                "--units given for a PEER record, whose samples are in g, in line 4 of a.AT2"},
        Refusal{"npts_above_limit",
                {{"a.AT2", kHead + "ACCELERATION IN G\nNPTS= 20000000, DT=   0.010 SEC\n1 2\n"}},
                {"a.AT2"},
                1,
                "NPTS = 20000000 above the limit of 10000000 samples of a record in line 4"},
        Refusal{"more_than_npts",
                {{"a.AT2", kHead + "ACCELERATION IN G\nNPTS=      3, DT=   0.010 SEC\n1 2\n3 4\n"}},
                {"a.AT2"},
                1,
                "more samples than the header's NPTS = 3 in line 6 of a.AT2"},
        Refusal{"time_column_with_dt",
                {{"t.txt", "0 0.1\n0.01 0.2\n0.02 0.1\n"}},
                {"t.txt", "--dt", "0.01"},
                1,
                "--dt given for t.txt, whose lines all hold two numbers"},
        Refusal{"time_column_not_uniform",
                {{"t.txt", "0 0.1\n0.01 0.2\n0.02 0.1\n0.035 0\n0.04 0\n0.05 0\n"}},
                {"t.txt"},
                1,
                "the time column of t.txt is not uniform: row 4 holds t = 0.035 s, where a step "
                "of 0.01 s from t = 0 s gives 0.03 s"},
        Refusal{"time_column_decreasing",
                {{"t.txt", "1 0.1\n0.5 0.2\n0 0.1\n"}},
                {"t.txt"},
                1,
                "the time column of t.txt does not increase (from 1 s to 0 s)"},
        Refusal{"bad_units", {{"r.txt", kSamples}}, {"r.txt", "--units", "gal"}, 2, "--units"},
        Refusal{"columns_without_header",
                {{"r.csv", "0,0.1,2\n0.01,0.2,3\n"}},
                {"r.csv"},
                1,
                "r.csv holds 3 columns and no header line naming them; give it one, such as "
                "'time (s),acceleration (g)'"},
        Refusal{"header_naming_no_acceleration",
                {{"r.csv", "time,velocity,displacement\n0,1,2\n0.01,1,2\n"}},
                {"r.csv"},
                1,
                "the header of r.csv names no acceleration column among its 3 ('time', "
                "'velocity', 'displacement')"},
        Refusal{"two_acceleration_columns",
                {{"r.csv", "time;acc_x;acc_y\n0;1;2\n0.01;1;2\n"}},
                {"r.csv"},
                1,
                "the header of r.csv names two acceleration columns, 'acc_x' and 'acc_y'"},
        Refusal{"units_against_header",
                {{"r.csv", "time,acceleration (g)\n0,1\n0.01,1\n"}},
                {"r.csv", "--units", "cm/s2"},
                1,
                "--units cm/s2 given for r.csv, whose header gives the acceleration in g "
                "('acceleration (g)')"},
        Refusal{"short_row",
                {{"r.csv", "time,acc\n0,1\n0.01\n0.02,1\n"}},
                {"r.csv"},
                1,
                "a row of 1 field(s) in line 3 of r.csv, where the header has 2"},
        Refusal{"long_row",
                {{"r.csv", "0,1\n0.01,1,5\n"}},
                {"r.csv"},
                1,
                "a row of 3 field(s) in line 2 of r.csv, where the first row has 2"},
        Refusal{"empty_field",
                {{"r.csv", "time,x,acc\n0,,1\n"}},
                {"r.csv"},
                1,
                "an empty field before a ',' in line 2 of r.csv"},
        Refusal{"blank_between_fields",
                {{"r.csv", "time,acc\n0 1\n"}},
                {"r.csv"},
                1,
                "two samples not separated by ',' in line 2 of r.csv"},
        Refusal{"unnamed_columns_not_even",
                {{"r.csv", "x,y\n0.1,0\n0.3,1\n0.2,2\n"}},
                {"r.csv"},
                1,
                "the time column of r.csv is not uniform: row 2 holds t = 0.3 s, where a step of "
                "0.05 s from t = 0.1 s gives 0.15 s; its header names no acceleration column, and "
                "its first column is taken as time only when it ascends evenly"},
        Refusal{"only_a_time_column",
                {{"r.csv", "time (s) of acc,\n0,\n0.01,\n"}},
                {"r.csv", "--dt", "0.01"},
                1,
                "the header of r.csv names no acceleration column among its 1 ('time (s) of "
                "acc')"},
        Refusal{"named_samples_without_dt",
                {{"r.csv", "acc (g),velocity\n0.1,0\n0.2,1\n"}},
                {"r.csv"},
                1,
                "r.csv has no time column; give the time step of its samples with --dt"},
        Refusal{"columns_with_dt",
                {{"r.csv", "t,a\n0,0.1\n0.01,0.2\n"}},
                {"r.csv", "--dt", "0.01"},
                1,
                "--dt given for r.csv, whose time column gives the step"},
        Refusal{"bad_damping_item",
                {{"r.txt", kSamples}},
                {"r.txt", "--dt", "0.01", "--damping", "5,x"},
                2,
                "--damping needs percentages from 0 to below 100, not 'x'"},
        Refusal{"too_many_dampings",
                {{"r.txt", kSamples}},
                {"r.txt", "--dt", "0.01", "--damping",
                 "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,"
                 "18,19,20,21"},
                2,
                "--damping takes at most 20 values"},
        Refusal{"three_records",
                {{"r.txt", kSamples}},
                {"r.txt", "r.txt", "r.txt", "--dt", "0.01"},
                2,
                "more than two RECORDs"},
        Refusal{"pair_of_steps",
                {{"a.txt", "0 1\n0.01 2\n0.02 3\n"}, {"b.txt", "0 1\n0.02 2\n0.04 3\n"}},
                {"a.txt", "b.txt"},
                1,
                "the components of a pair need the same time step: a.txt has DT = 0.01 s, b.txt "
                "0.02 s"},
        Refusal{"period_below_dt_over_1000",
                {{"r.txt", kSamples}, {"p.txt", "1e-12\n"}},
                {"r.txt", "--dt", "0.01", "--periods", "p.txt"},
                1,
                "the oscillator of period 1e-12 s needs more than 10000 sub-steps per time step of "
                "0.01 s of r.txt (periods below DT/1000 are refused)"},
        Refusal{"frequency_1e308",
                {{"r.txt", kSamples}, {"f.txt", "1e308\n"}},
                {"r.txt", "--dt", "0.01", "--freqs", "f.txt"},
                1,
                "period 1e-308 s needs more than 10000 sub-steps"},
        Refusal{"dt_1e300", {{"r.txt", kSamples}}, {"r.txt", "--dt", "1e300"}, 1, "sub-steps"},
        Refusal{"period_list_too_long",
                {{"r.txt", kSamples},
                 {"p.txt",
                  [] {
                    std::string list;
                    for (int i = 0; i <= 10000; ++i) list += "1\n";
                    return list;
                  }()}},
                {"r.txt", "--dt", "0.01", "--periods", "p.txt"},
                1,
                "more than 10000 period values, the most a list may hold, in line 10001 of p.txt"},
        Refusal{"work_above_limit",
                {{"r.txt", Lines(300, "0.1")}, {"p.txt", Lines(7000, "1e-5")}},
                {"r.txt", "--dt", "0.01", "--periods", "p.txt"},
                1,
                "the spectrum of r.txt would take 20930000000 oscillator steps, more than the "
                "20000000000 one call may take"},
        Refusal{"pair_work_counts_the_angles",
                {{"r.txt", Lines(300, "0.1")}, {"p.txt", Lines(200, "1e-5")}},
                {"r.txt", "r.txt", "--dt", "0.01", "--periods", "p.txt"},
                1,
                "the spectrum of r.txt and r.txt would take 108836000000 oscillator steps (a step "
                "of a pair counts 182: both components and the 180 rotated responses of RotD), "
                "more than the 20000000000 one call may take"},
        Refusal{"response_not_finite",
                {{"r.txt", "1e308 -1e308 1e308\n"}, {"f.txt", "0.01\n"}},
                {"r.txt", "--dt", "0.01", "--freqs", "f.txt"},
                1,
                "the response of the oscillator of 0.01 Hz (5 % damping) to r.txt is not finite"},
        Refusal{"endless_device",
                {},
                {"/dev/zero", "--dt", "0.01"},
                1,
                "rvtmatch spectrum: '/dev/zero' is a device, not a regular file; give the name of "
                "a file that holds the data\n"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Runs a shell command line in dir: exit status and standard error.
RunResult Shell(const fs::path& dir, const std::string& line) {
  const std::string command = "cd '" + dir.string() + "' && (" + line + ") > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(dir / ".stdout");
  r.err = ReadFile(dir / ".stderr");
  return r;
}

const std::string kBinary = std::string("'") + RVTMATCH_BINARY + "'";

TEST(SpectrumBounds, ALongRecordStopsAtTheLengthLimitOrAtMemory) {
  ScratchDir dir("spectrum-long");
  ASSERT_EQ(Shell(dir.path(), "yes 0.1 | head -n 10000001 > r.txt").status, 0);
  const RunResult at_limit = Shell(dir.path(), kBinary + " spectrum r.txt --dt 0.01");
  EXPECT_EQ(at_limit.status, 1);
  EXPECT_EQ(at_limit.err,
            "rvtmatch spectrum: more than 10000000 samples, the most a record may hold, in line "
            "10000001 of r.txt\n");
  // A sanitized build reserves its shadow memory at start and cannot start under the limit.
  const RunResult starts = Shell(dir.path(), "ulimit -v 60000; exec " + kBinary + " --version");
  if (starts.status != 0) {
    GTEST_SKIP() << "the program does not start in 60 MB here (a sanitized build)";
  }
  const RunResult at_memory =
      Shell(dir.path(), "ulimit -v 60000; exec " + kBinary + " spectrum r.txt --dt 0.01");
  EXPECT_EQ(at_memory.status, 1);
  EXPECT_EQ(at_memory.err, "rvtmatch spectrum: not enough memory to read the record r.txt\n");
  EXPECT_EQ(at_memory.out, "");
}

TEST(SpectrumBounds, FifosAndPipesAsRecordOrListAreRefusedAtOnce) {
  // With nobody writing to them, opening either would wait for ever; the
  // timeout only keeps a faulty build from hanging the suite.
  ScratchDir dir("spectrum-fifo");
  WriteFile(dir.path() / "r.txt", kSamples);
  ASSERT_EQ(Shell(dir.path(), "mkfifo f").status, 0);
  for (const std::string& args :
       {std::string("spectrum f --dt 0.01"), std::string("spectrum r.txt --dt 0.01 --periods f"),
        std::string("spectrum r.txt --dt 0.01 --freqs f"),
        std::string("spectrum r.txt f --dt 0.01")}) {
    const RunResult r = Shell(dir.path(), "exec timeout 20 " + kBinary + " " + args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err,
              "rvtmatch spectrum: 'f' is a FIFO (named pipe) or a pipe, not a regular file; give "
              "the name of a file that holds the data\n")
        << args;
    EXPECT_EQ(r.out, "") << args;
  }
  const RunResult piped =
      Shell(dir.path(), "yes 0.1 | exec timeout 20 " + kBinary + " spectrum /dev/stdin --dt 0.01");
  EXPECT_EQ(piped.status, 1);
  EXPECT_THAT(piped.err, HasSubstr("'/dev/stdin' is a FIFO (named pipe) or a pipe"));
}

TEST(SpectrumBounds, AFailedWriteToStandardOutputIsAFailure) {
  ScratchDir dir("spectrum-full");
  WriteFile(dir.path() / "r.txt", kSamples);
  for (const std::string& args : {std::string("spectrum r.txt --dt 0.01"),
                                  std::string("spectrum r.txt r.txt --dt 0.01 --damping 2,5"),
                                  std::string("spectrum --help")}) {
    const RunResult r = Shell(dir.path(), "exec " + kBinary + " " + args + " > /dev/full");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err,
              "rvtmatch spectrum: cannot write to standard output: No space left on device\n")
        << args;
  }
}

}  // namespace
}  // namespace rvtmatch::testing
