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

#include "run_helpers.h"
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
  // The header has to be consumed before the word loop, which takes everything up to the next
  // white space as a sample, however many stand on a line.
  for (int i = 0; i < 4 && std::getline(in, line); ++i) t.head += line + "\n";
  for (std::string word; in >> word;) t.samples.push_back(word);
  return t;
}

RunResult Spectrum(const fs::path& dir, std::vector<std::string> args) {
  // args is a copy, so the command name can be put in front without touching the caller's list.
  // Nothing is checked here, since the refusal tests need the failing status too.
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
    // Multiples of 0.005 need no more than three decimals, so sample 3 gets 0.015 and the mean
    // step comes out at 0.005 s, as in the other two layouts.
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
  // No --dt here: the step has to come from the time column.
  const RunResult from_timed = Spectrum(dir.path(), {"timed.txt", "--periods", "periods.txt"});
  ASSERT_EQ(from_peer.status, 0) << from_peer.err;
  EXPECT_EQ(ParseSpectrumCsv(from_peer.out).rows.size(), 3u);
  // Only from_peer has its status and row count checked; the other two runs must reproduce that
  // output, so a failed one shows up here with its error text.
  EXPECT_EQ(from_plain.out, from_peer.out) << from_plain.err;
  EXPECT_EQ(from_timed.out, from_peer.out) << from_timed.err;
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
    // 17 significant digits let the program read back the very double written, so the only
    // differences left are the rounding of this product and of the division that undoes it. A
    // sample of 0.1 g becomes 98.1 in cm.txt and 0.981 in m.txt.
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
      // Columns 0 and 1 hold frequency and period, which do not depend on the units; 2 to 4 are
      // PSA, PSV and SD, printed in g, cm/s and cm whatever unit came in.
      for (size_t k = 2; k < 5; ++k) {
        EXPECT_NEAR(scaled.Value(i, k) / in_g.Value(i, k), 1.0, kRescaledRel) << unit;
      }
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

// gtest finds this by argument-dependent lookup and prints a failing case by its name in place of
// the struct's raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class SpectrumRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SpectrumRefusal, StopsWithOneMessageAndNoOutput) {
  const Refusal& c = GetParam();
  ScratchDir dir(c.name);
  for (const auto& [name, text] : c.files) WriteFile(dir.path() / name, text);
  const RunResult r = Spectrum(dir.path(), c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_THAT(r.err, HasSubstr(c.message));
  // This also holds for faults found late, such as a response that is not finite: not even the CSV
  // header may be out by then.
  EXPECT_EQ(r.out, "");
}

// n lines of the same text.
std::string Lines(int n, const std::string& line) {
  std::string text;
  for (int i = 0; i < n; ++i) text += line + "\n";
  return text;
}

const std::string kHead = "PEER NGA STRONG MOTION DATABASE RECORD\nX\n";
// Three numbers and then one: unequal lines cannot be taken for time and acceleration, so a case
// using them fails for its own reason.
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
        Refusal{"response_not_finite",
                {{"r.txt", "1e308 -1e308 1e308\n"}, {"f.txt", "0.01\n"}},
                {"r.txt", "--dt", "0.01", "--freqs", "f.txt"},
                1,
                "the response of the oscillator of 0.01 Hz (5 % damping) to r.txt is not finite"},
        Refusal{"frequency_without_square",
                {{"r.txt", kSamples}, {"f.txt", "1e-300\n"}},
                {"r.txt", "--dt", "0.01", "--freqs", "f.txt"},
                1,
                "is not finite"},
        Refusal{"endless_device",
                {},
                {"/dev/zero", "--dt", "0.01"},
                1,
                "unreadable sample '\\0\\0\\0"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Runs a shell command line in dir: exit status and standard error.
RunResult Shell(const fs::path& dir, const std::string& line) {
  // The parentheses make the redirections cover the whole line, pipelines included, while a
  // redirection inside the line still takes precedence for its own command. The quotes keep a
  // folder name with spaces in one piece.
  const std::string command = "cd '" + dir.string() + "' && (" + line + ") > .stdout 2> .stderr";
  const int raw = std::system(command.c_str());
  RunResult r;
  // std::system returns a wait status, and WEXITSTATUS has a meaning only after a normal exit. −1
  // cannot be a real exit status, so a shell ended by a signal fails a comparison with 0 or 1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(dir / ".stdout");
  r.err = ReadFile(dir / ".stderr");
  return r;
}

const std::string kBinary = std::string("'") + RVTMATCH_BINARY + "'";

TEST(SpectrumBounds, AnEndlessRecordStopsAtTheLengthLimitOrAtMemory) {
  ScratchDir dir("spectrum-endless");
  const RunResult at_limit =
      Shell(dir.path(), "yes 0.1 | " + kBinary + " spectrum /dev/stdin --dt 0.01");
  EXPECT_EQ(at_limit.status, 1);
  EXPECT_EQ(at_limit.err,
            "rvtmatch spectrum: more than 10000000 samples, the most a record may hold, in line "
            "10000001 of /dev/stdin\n");
  // A sanitized build reserves its shadow memory at start and cannot start under the limit.
  const RunResult starts = Shell(dir.path(), "ulimit -v 60000; exec " + kBinary + " --version");
  if (starts.status != 0) {
    GTEST_SKIP() << "the program does not start in 60 MB here (a sanitized build)";
  }
  // ulimit -v counts in KiB and applies to the inner subshell only, so yes runs without it. Ten
  // million doubles need 80 MB, more than the 60000 KiB allowed, so memory gives out before the
  // length limit is reached.
  const RunResult at_memory = Shell(dir.path(), "yes 0.1 | (ulimit -v 60000; exec " + kBinary +
                                                    " spectrum /dev/stdin --dt 0.01)");
  EXPECT_EQ(at_memory.status, 1);
  EXPECT_EQ(at_memory.err, "rvtmatch spectrum: not enough memory to read the record /dev/stdin\n");
  EXPECT_EQ(at_memory.out, "");
}

TEST(SpectrumBounds, AFailedWriteToStandardOutputIsAFailure) {
  ScratchDir dir("spectrum-full");
  WriteFile(dir.path() / "r.txt", kSamples);
  // The three calls print different things: a single spectrum, a table for a pair with two
  // dampings, and the help text. Each has to notice the failure.
  for (const std::string& args : {std::string("spectrum r.txt --dt 0.01"),
                                  std::string("spectrum r.txt r.txt --dt 0.01 --damping 2,5"),
                                  std::string("spectrum --help")}) {
    // Writing to /dev/full fails with ENOSPC on Linux. This redirection overrides the one Shell
    // puts around the line. Since output may wait in a buffer, the error can appear as late as the
    // final flush.
    const RunResult r = Shell(dir.path(), "exec " + kBinary + " " + args + " > /dev/full");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err,
              "rvtmatch spectrum: cannot write to standard output: No space left on device\n")
        << args;
  }
}

}  // namespace
}  // namespace rvtmatch::testing
