// The run against the system around it: a full disk, a full or closed
// console, an input that never ends, too little memory. Every failure is one
// message and a non-zero status; what was complete stays, nothing is left
// cut under a final name, and the report keeps what was written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kDeckK5Zero =
    "M6.0 TEST SCENARIO\n"
    "T1\n"
    "100.0 2.7 18.0 10.0 3.5\n"
    "150.0 1.0 0.6 6.0\n"
    "5.0 15.0 4 0.03\n"
    "0 0 0 0 0 3\n";

constexpr const char* kBanner = "***   E N D   O F   P R O G R A M   ***";

// Runs the program by a shell command line in dir: redirections (and a
// prefix such as prlimit) as given; standard error is kept.
RunResult RunShell(const fs::path& dir, const std::string& prefix, const std::string& args,
                   const std::string& redirections) {
  const std::string command = "cd '" + dir.string() + "' || exit 99; " + prefix + " '" +
                              std::string(RVTMATCH_BINARY) + "' " + args + " " + redirections;
  const int raw = std::system(command.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (fs::exists(dir / ".stderr")) {
    r.err = ReadFile(dir / ".stderr");
    fs::remove(dir / ".stderr");
  }
  return r;
}

// The bundled example scenario (built-in seed, KEY6 = 3) copied into dir.
void CopyOfExample(const fs::path& dir) {
  for (const char* name : {"deck.dat", "freq.dat"}) {
    fs::copy_file(TestScenario("example") / name, dir / name);
  }
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void ExpectNoTemporaries(const fs::path& dir) {
  for (const std::string& name : Names(dir)) {
    EXPECT_THAT(name, Not(HasSubstr(".partial-"))) << "a temporary was left";
  }
}

TEST(ConsoleOutput, HelpVersionAndSummaryToAFullDeviceFailWithAMessage) {
  ScratchDir dir("full_console");
  WriteFile(dir.path() / "deck.dat", kDeckK5Zero);
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  for (const char* args : {"--help", "--version", "--summary deck.dat report.txt freq.dat"}) {
    SCOPED_TRACE(args);
    fs::remove(dir.path() / "report.txt");
    fs::remove(dir.path() / "T1.R00");
    const RunResult r = RunShell(dir.path(), "", args, "> /dev/full 2> .stderr");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rvtmatch: cannot write standard output: No space left on device\n");
  }
  // The run itself was complete before its summary failed.
  EXPECT_THAT(ReadFile(dir.path() / "report.txt"), HasSubstr(kBanner));
}

// A reader that has gone away before the text is written (here: a pipe to
// `true`, written 0.2 s later) is a write failure like any other.
TEST(ConsoleOutput, APipeWhoseReaderHasGoneIsAFailureWithAMessage) {
  ScratchDir dir("broken_pipe");
  const std::string command = "cd '" + dir.path().string() + "' && (sleep 0.2; '" +
                              std::string(RVTMATCH_BINARY) +
                              "' --help 2> .stderr; echo $? > .status) | true";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir.path() / ".status"), "1\n");
  EXPECT_EQ(ReadFile(dir.path() / ".stderr"),
            "rvtmatch: cannot write standard output: Broken pipe\n");
}

// With its console closed the run binds the standard streams to /dev/null:
// a warning (here: a list that does not ascend, with matching) can never
// land in the report or a data file that took their number.
TEST(ConsoleOutput, ClosedStandardStreamsNeverReceiveTheReportOrWarnings) {
  ScratchDir dir("closed_console");
  CopyOfExample(dir.path());
  WriteFile(dir.path() / "freq.dat",
            ReadFile(dir.path() / "freq.dat") + "     0.500\n");  // descends at the end
  for (const char* redirections : {"2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(redirections);
    for (const std::string& name : Names(dir.path())) {
      if (name != "deck.dat" && name != "freq.dat") fs::remove(dir.path() / name);
    }
    const RunResult r = RunShell(dir.path(), "", "deck.dat report.txt freq.dat", redirections);
    EXPECT_EQ(r.status, 0);
    const std::string report = ReadFile(dir.path() / "report.txt");
    EXPECT_THAT(report, StartsWith("1\n"));
    EXPECT_THAT(report, HasSubstr(kBanner));
    for (const std::string& name : Names(dir.path())) {
      EXPECT_THAT(ReadFile(dir.path() / name), Not(HasSubstr("warning"))) << name;
    }
  }
}

// A file size limit (prlimit) stands in for a full disk; the run ignores
// the signal such a limit sends and fails the write with a message.
TEST(FullDisk, AFailedDataFileWriteStopsTheRunAndLeavesOnlyCompleteFiles) {
  ScratchDir dir("file_size_limit");
  CopyOfExample(dir.path());
  const RunResult r =
      RunShell(dir.path(), "prlimit --fsize=60000", "deck.dat report.txt freq.dat", "2> .stderr");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rvtmatch: cannot write output file 'EX65.A06': File too large; files created before "
            "the failure: report.txt EX65.R03 EX65.S06; remove them or rerun with --overwrite\n");
  // The random-vibration and time-domain listings were complete; the
  // acceleration record was not, and nothing of it stays.
  EXPECT_EQ(Names(dir.path()),
            (std::set<std::string>{"deck.dat", "freq.dat", "report.txt", "EX65.R03", "EX65.S06"}));
  const std::string report = ReadFile(dir.path() / "report.txt");
  EXPECT_THAT(report, HasSubstr("*** OUTPUT TIME HISTORY INFORMATION ***"));
  EXPECT_THAT(report, Not(HasSubstr(kBanner)));
  EXPECT_THAT(ReadFile(dir.path() / "EX65.S06"), EndsWith("\n"));
}

TEST(FullDisk, AReportThatOutgrowsTheDiskKeepsWhatFitted) {
  ScratchDir dir("report_size_limit");
  WriteFile(dir.path() / "deck.dat", kDeckK5Zero);
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  const RunResult r =
      RunShell(dir.path(), "prlimit --fsize=2048", "deck.dat report.txt freq.dat", "2> .stderr");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rvtmatch: cannot write output file 'report.txt': File too large; files created "
            "before the failure: report.txt T1.R00; remove them or rerun with --overwrite\n");
  const std::string report = ReadFile(dir.path() / "report.txt");
  EXPECT_EQ(report.size(), 2048u);
  EXPECT_THAT(report, StartsWith("1\n"));
  EXPECT_TRUE(fs::exists(dir.path() / "T1.R00")) << "the complete listing stays";
  ExpectNoTemporaries(dir.path());
}

// A small file system of its own, where the system allows mounting one (the
// test runs as the superuser): the real "No space left on device".
TEST(FullDisk, OnASmallFileSystemTheRunFailsWithOneMessageAndKeepsTheReport) {
  ScratchDir dir("tmpfs");
  const fs::path mount = dir.path() / "disk";
  fs::create_directory(mount);
  if (::geteuid() != 0 || ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  CopyOfExample(mount);
  const RunResult r = RunShell(mount, "", "deck.dat report.txt freq.dat", "2> ../.stderr");
  const std::string err = ReadFile(dir.path() / ".stderr");
  const std::set<std::string> names = Names(mount);
  const std::string report = ReadFile(mount / "report.txt");
  ::umount(mount.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(err, StartsWith("rvtmatch: cannot write output file '"));
  EXPECT_THAT(err, HasSubstr("': No space left on device; files created before the failure: "
                             "report.txt"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_TRUE(names.count("report.txt"));
  EXPECT_THAT(report, StartsWith("1\n"));
  for (const std::string& name : names) EXPECT_THAT(name, Not(HasSubstr(".partial-")));
}

// A seed that never ends (a pipe fed without end) is read only as far as
// its samples: the run completes. The writer is given time to open its end
// first: a FIFO that nobody writes yet reads as empty.
TEST(BoundedInput, ASeedIsReadOnlyAsFarAsTheSamplesUsed) {
  ScratchDir dir("endless_seed");
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  WriteFile(dir.path() / "deck.dat",
            std::string(kDeckK5Zero).substr(0, std::string(kDeckK5Zero).size() - 12) +
                "0 0 0 0 -1 0\ns.fifo\n 2048    1     0.010(8F9.6)\n0.0 0.0 0.0\n0 0\n"
                "0.0 0 0.0 0\n");
  ASSERT_EQ(std::system(("mkfifo '" + (dir.path() / "s.fifo").string() + "'").c_str()), 0);
  const RunResult r = RunShell(
      dir.path(),
      "timeout 60 sh -c \"(echo HEADER; yes ' 0.001000-0.002000 0.003000-0.004000 0.005000-0.006000"
      " 0.007000-0.008000') > s.fifo\" 2> /dev/null & sleep 0.5; timeout 60",
      "deck.dat report.txt freq.dat", "2> .stderr");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(ReadFile(dir.path() / "report.txt"), HasSubstr(kBanner));
}

// A FIFO that nobody writes, named as the deck, the frequency list or the
// seed, reads as empty: the run ends with the message of an empty input
// instead of waiting in its open for ever (the timeout marks a hang, 124).
TEST(BoundedInput, AFifoThatNobodyWritesIsAnEmptyInputNotAHang) {
  struct Case {
    const char* fifo;
    const char* message;
  };
  const std::string seeded =
      std::string(kDeckK5Zero).substr(0, std::string(kDeckK5Zero).size() - 12) +
      "0 0 0 0 -1 0\ns.fifo\n 2048    1     0.010(8F9.6)\n0.0 0.0 0.0\n0 0\n"
      "0.0 0 0.0 0\n";
  for (const Case c : {Case{"deck.dat", "end of file in deck.dat, which is empty"},
                       Case{"freq.dat", "freq.dat"}, Case{"s.fifo", "s.fifo"}}) {
    SCOPED_TRACE(c.fifo);
    ScratchDir dir(std::string("fifo_") + c.fifo);
    WriteFile(dir.path() / "freq.dat", kFourFrequencies);
    WriteFile(dir.path() / "deck.dat", seeded);
    fs::remove(dir.path() / c.fifo);
    ASSERT_EQ(::mkfifo((dir.path() / c.fifo).c_str(), 0644), 0);
    const RunResult r =
        RunShell(dir.path(), "timeout 20", "deck.dat report.txt freq.dat", "2> .stderr");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message));
  }
}

TEST(BoundedInput, TooLittleMemoryIsAMessageNotAnAbort) {
  ScratchDir dir("memory");
  WriteFile(dir.path() / "deck.dat", kDeckK5Zero);
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  // Room for the program to start, not for the run's storage (4 MiB).
  const std::string limit = "prlimit --as=5000000";
  if (RunShell(dir.path(), limit, "--version", "> /dev/null 2>&1").status != 0) {
    GTEST_SKIP() << "the program does not start in 5 MB here (a shared or sanitized build)";
  }
  const RunResult r = RunShell(dir.path(), limit, "deck.dat report.txt freq.dat", "2> .stderr");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rvtmatch: not enough memory for the run of the deck 'deck.dat'\n");
}

}  // namespace
}  // namespace rvtmatch::testing
