// Opening input files and creating output files: the refusals and what
// reaches the disk.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/error.h"
#include "support/failure_of.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("rvtmatch_textio_" + std::to_string(::getpid()) + "_" + info->name());
    // A crashed run that had the same process id may have left this folder behind; clearing it
    // first lets the tests count on an empty one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Binary mode keeps bytes such as CR LF as given. The temporary stream is destroyed at the end
  // of the statement, so the file is flushed and closed before a test opens it.
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Names in the folder, in order.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
};

using ::rvtmatch::testing::FailureOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST_F(Files, InputLinesDropTheirLineEndsAndCountFromOne) {
  Put("deck.dat", "first\r\n\nlast without end");
  auto in = LineReader::Open(Path("deck.dat"));
  std::string line;
  EXPECT_EQ(in.line_number(), 0);
  ASSERT_TRUE(in.NextLine(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(in.NextLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(in.NextLine(line));
  EXPECT_EQ(line, "last without end");
  EXPECT_EQ(in.line_number(), 3);
  EXPECT_FALSE(in.NextLine(line));
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(in.name(), Path("deck.dat"));
  EXPECT_EQ(FailureOf([&] { in.Fail("end of file", "deck record 5"); }),
            "end of file after line 3 of " + Path("deck.dat") + " (deck record 5)");
}

// A failure in a line carries the file and that line; one after the last
// line (an early end of file) has no line of its own.
TEST_F(Files, AReadersFailureCarriesItsFileAndLineAsItsPlace) {
  LineReader in = LineReader::FromText("deck.dat", "T\nRUN\n");
  std::string line;
  ASSERT_TRUE(in.NextLine(line));
  ASSERT_TRUE(in.NextLine(line));
  for (const int64_t expected_line : {2, 0}) {
    try {
      in.Fail("unreadable value");
    } catch (const Failure& e) {
      EXPECT_EQ(e.place().file, "deck.dat");
      EXPECT_EQ(e.place().line, expected_line) << e.what();
    }
    EXPECT_FALSE(in.NextLine(line));
  }
}

TEST_F(Files, AMissingInputFileOrADirectoryIsRefused) {
  EXPECT_EQ(FailureOf([&] { LineReader::Open(Path("none.dat")); }),
            "input file '" + Path("none.dat") + "' does not exist");
  EXPECT_EQ(FailureOf([&] { LineReader::Open(dir_.string()); }),
            std::string(1, '\'').append(dir_.string()).append("' is a directory, not a file"));
  // A name of 300 characters exceeds the 255-byte limit of the usual Linux file systems, so
  // opening fails for a reason other than a missing file and the system's own text must show up in
  // the message.
  const std::string long_name = Path(std::string(300, 'x'));
  EXPECT_EQ(FailureOf([&] { LineReader::Open(long_name); }),
            "cannot open input file '" + long_name + "': File name too long");
}

TEST_F(Files, OutputFilesAreCreatedNewAndNeverOverwritten) {
  {
    OutputFile out = OutputFile::CreateNew(Path("report.txt"));
    EXPECT_TRUE(out.is_open());
    EXPECT_EQ(out.path(), Path("report.txt"));
    static const Format kLine = Format::Parse(R"((5X, "NPT = ", I5))");
    out.Write(kLine, {4096});
    OutputFile moved = std::move(out);
    EXPECT_FALSE(out.is_open());
    moved.WriteText("end\n");
    moved.Close();
  }
  EXPECT_EQ(Contents("report.txt"), "     NPT =  4096\nend\n");
  EXPECT_EQ(FailureOf([&] { OutputFile::CreateNew(Path("report.txt")); }),
            "output file '" + Path("report.txt") + "' already exists");
  EXPECT_EQ(Contents("report.txt"), "     NPT =  4096\nend\n");
  EXPECT_EQ(
      FailureOf([&] { OutputFile::CreateNew(Path("no/such/dir.txt")); }),
      "cannot create output file '" + Path("no/such/dir.txt") + "': No such file or directory");
}

TEST_F(Files, ReplacingAnOutputFileRemovesItsNameAndLeavesOtherNamesOfTheFileAlone) {
  Put("deck.dat", "the deck\n");
  fs::create_hard_link(Path("deck.dat"), Path("report.txt"));
  fs::create_symlink(Path("deck.dat"), Path("link.txt"));
  for (const char* name : {"report.txt", "link.txt", "new.txt"}) {
    OutputFile out = OutputFile::CreateNew(Path(name), Existing::kReplace);
    out.WriteText("replaced\n");
    out.Close();
    EXPECT_EQ(Contents(name), "replaced\n") << name;
  }
  EXPECT_FALSE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(Contents("deck.dat"), "the deck\n") << "the file behind a link keeps its contents";
  fs::create_directory(Path("folder"));
  // A folder is never replaced: it is refused before anything is written.
  EXPECT_EQ(FailureOf([&] {
              OutputFile out = OutputFile::CreateNew(Path("folder"), Existing::kReplace);
              out.Close();
            }),
            "output file '" + Path("folder") + "' is a folder, which is never replaced");
  EXPECT_EQ(Names(),
            (std::set<std::string>{"deck.dat", "folder", "link.txt", "new.txt", "report.txt"}));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
}

TEST_F(Files, ConsoleWritesShowAtOnceAndTheStreamStaysOpen) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  const int fd = ::fileno(stream);
  {
    OutputFile console = OutputFile::Console(stream);
    console.Write(Format::Parse(R"((/, 1X, "NAME = ", $))"), {});
    // The nine bytes are the line end from the slash, the blank from 1X and the seven characters
    // of the literal; the $ holds back the final line end. The zeroed array supplies the
    // terminator for the string comparison.
    char text[32] = {};
    // Read past the stream's buffer: the prompt must already be in the file.
    ASSERT_EQ(::pread(fd, text, sizeof text, 0), 9);
    EXPECT_STREQ(text, "\n NAME = ");
  }
  // F_GETFD fails with -1 on a closed descriptor. The stream still belongs to the test, which
  // closes it itself below.
  EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the console stream was closed";
  std::fclose(stream);
}

TEST_F(Files, AnOutputFileTakesItsNameOnlyWhenComplete) {
  OutputFile out = OutputFile::CreateNew(Path("RUN1.A05"));
  out.WriteText("part of a record\n");
  out.Flush();
  // While it is written, only the temporary beside the final name exists.
  const std::string temp = fs::path(out.temporary_path()).filename().string();
  EXPECT_THAT(temp, StartsWith("RUN1.A05.partial-"));
  EXPECT_EQ(Names(), std::set<std::string>{temp});
  EXPECT_EQ(Contents(temp), "part of a record\n");
  out.WriteText("the rest\n");
  out.Close();
  EXPECT_EQ(Names(), std::set<std::string>{"RUN1.A05"});
  EXPECT_EQ(Contents("RUN1.A05"), "part of a record\nthe rest\n");
}

// A process that ends without closing its file (killed: no destructor, no
// flush) leaves the temporary, never a cut file under the final name.
TEST_F(Files, AFileCutShortByAKillKeepsItsTemporaryName) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile out = OutputFile::CreateNew(Path("RUN1.A05"));
    out.WriteText(std::string(200000, 'x'));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::set<std::string> names = Names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_THAT(*names.begin(), StartsWith("RUN1.A05.partial-"));
}

TEST_F(Files, AFailureDiscardsADataFileAndNamesTheReportWithWhatWasWritten) {
  try {
    OutputFile report =
        OutputFile::CreateNew(Path("report.txt"), ExistingFile::kRefuse, Unfinished::kKeep);
    OutputFile data = OutputFile::CreateNew(Path("RUN1.R00"));
    report.WriteText("written before the failure\n");
    data.WriteText("half a listing\n");
    throw std::runtime_error("a failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Names(), std::set<std::string>{"report.txt"});
  EXPECT_EQ(Contents("report.txt"), "written before the failure\n");
}

// A data file is read back by programs: a number its field cannot show
// stops the write. The report shows it as asterisks.
TEST_F(Files, ANumberTooWideForItsFieldStopsADataFileButNotTheReport) {
  static const Format kPeak = Format::Parse("(\"VMAX = \", F10.4)");
  OutputFile data = OutputFile::CreateNew(Path("RUN1.V00"));
  EXPECT_EQ(FailureOf([&] { data.Write(kPeak, {1.0e5f}); }),
            "a number too large for its field was to be written to output file '" +
                Path("RUN1.V00") + "' with the format " + kPeak.text());
  data.Write(kPeak, {99999.99f});  // the nearest float is 99999.9921875
  data.Close();
  EXPECT_EQ(Contents("RUN1.V00"), "VMAX = 99999.9922\n") << "nothing of the refused line";
  OutputFile report =
      OutputFile::CreateNew(Path("report.txt"), ExistingFile::kRefuse, Unfinished::kKeep);
  report.Write(kPeak, {1.0e5f});
  report.Close();
  EXPECT_EQ(Contents("report.txt"), "VMAX = **********\n");
}

// With kReplace only a regular file or a link is replaced, even one put at
// the name while the file was written.
TEST_F(Files, AFifoOrFolderPutAtTheNameWhileTheFileIsWrittenIsNeverReplaced) {
  for (const char* kind : {"a FIFO", "a folder"}) {
    OutputFile out = OutputFile::CreateNew(Path("RUN1.R00"), Existing::kReplace);
    out.WriteText("this run\n");
    if (std::string(kind) == "a FIFO") {
      ASSERT_EQ(::mkfifo(Path("RUN1.R00").c_str(), 0644), 0);
    } else {
      fs::create_directory(Path("RUN1.R00"));
    }
    EXPECT_EQ(FailureOf([&] { out.Close(); }),
              "output file '" + Path("RUN1.R00") + "' is now " + kind +
                  ", which is never replaced; this run's copy was removed");
    EXPECT_EQ(Names(), std::set<std::string>{"RUN1.R00"}) << "no temporary stays";
    EXPECT_FALSE(fs::is_regular_file(Path("RUN1.R00")));
    fs::remove(Path("RUN1.R00"));
  }
}

TEST_F(Files, ANameThatAppearsWhileTheFileIsWrittenIsNotReplaced) {
  OutputFile out = OutputFile::CreateNew(Path("RUN1.R00"));
  out.WriteText("this run\n");
  Put("RUN1.R00", "another run\n");
  const std::string temp = out.temporary_path();
  EXPECT_EQ(FailureOf([&] { out.Close(); }),
            "output file '" + Path("RUN1.R00") +
                "' appeared while it was written (another run with the same name?); this run's "
                "copy was removed");
  EXPECT_EQ(Contents("RUN1.R00"), "another run\n");
  EXPECT_FALSE(fs::exists(temp)) << "the losing run leaves no complete temporary";
  EXPECT_FALSE(out.named()) << "the file bearing the name is the other run's";
}

// Dropped without an explicit Close(), no message could name the complete
// file left under its temporary name: it is removed.
TEST_F(Files, ADataFileDroppedWhenItsNameWasTakenLeavesNothingBehind) {
  {
    OutputFile out = OutputFile::CreateNew(Path("RUN1.R00"));
    out.WriteText("this run\n");
    Put("RUN1.R00", "another run\n");
  }
  EXPECT_EQ(Names(), std::set<std::string>{"RUN1.R00"});
  EXPECT_EQ(Contents("RUN1.R00"), "another run\n");
}

// What a later --overwrite passes: the complete file replaces the old one.
TEST_F(Files, AFileAllowedToReplaceTakesThePlaceOfTheOldOneWhenComplete) {
  Put("RUN1.R00", "earlier run\n");
  OutputFile out = OutputFile::CreateNew(Path("RUN1.R00"), ExistingFile::kReplace);
  out.WriteText("this run\n");
  EXPECT_EQ(Contents("RUN1.R00"), "earlier run\n");
  out.Close();
  EXPECT_EQ(Names(), std::set<std::string>{"RUN1.R00"});
  EXPECT_EQ(Contents("RUN1.R00"), "this run\n");
}

TEST_F(Files, ALinkBearingAnOutputNameIsNeitherFollowedNorReplaced) {
  Put("target.txt", "not to be touched\n");
  fs::create_symlink(Path("target.txt"), Path("RUN1.R00"));
  fs::create_symlink(Path("nowhere.txt"), Path("RUN1.S00"));
  for (const char* name : {"RUN1.R00", "RUN1.S00"}) {
    EXPECT_EQ(FailureOf([&] { OutputFile::CreateNew(Path(name)); }),
              "output file '" + Path(name) + "' already exists");
  }
  EXPECT_EQ(Contents("target.txt"), "not to be touched\n");
  EXPECT_FALSE(fs::exists(Path("nowhere.txt")));
  EXPECT_EQ(Names(), (std::set<std::string>{"RUN1.R00", "RUN1.S00", "target.txt"}));
}

// A file size limit stands in for a full disk: the write that crosses it
// fails with the file's name, and the report keeps what fitted.
TEST_F(Files, AWriteBeyondWhatTheDiskTakesFailsNamingTheFile) {
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string line(99, 'x');
  std::string message;
  try {
    OutputFile report =
        OutputFile::CreateNew(Path("report.txt"), ExistingFile::kRefuse, Unfinished::kKeep);
    for (int i = 0; i < 2000; ++i) report.WriteText(line + "\n");
    report.Close();
  } catch (const Failure& failure) {
    message = failure.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "cannot write output file '" + Path("report.txt") + "': File too large");
  EXPECT_EQ(Names(), std::set<std::string>{"report.txt"});
  const std::string kept = Contents("report.txt");
  EXPECT_EQ(kept.size(), 100000u);
  EXPECT_EQ(kept.substr(0, 100), line + "\n");
}

TEST_F(Files, ConsoleWritesThatFailAreFailuresNamingTheStream) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  OutputFile console = OutputFile::Console(full);
  EXPECT_EQ(FailureOf([&] { console.WriteText("Usage: rvtmatch\n"); }),
            "cannot write standard output: No space left on device");
  std::fclose(full);
}

TEST_F(Files, ANumberThatIsNotFiniteIsNeverWritten) {
  OutputFile out = OutputFile::CreateNew(Path("RUN1.R00"));
  static const Format kRow = Format::Parse("(F10.4, E12.5)");
  out.Write(kRow, {1.0f, 2.0f});
  for (const float bad : {std::nanf(""), INFINITY, -INFINITY}) {
    try {
      out.Write(kRow, {1.0f, bad});
      ADD_FAILURE() << "written: " << bad;
    } catch (const NonFiniteOutput& e) {
      EXPECT_THAT(e.what(), HasSubstr("'" + Path("RUN1.R00") + "' with the format (F10.4, E12.5)"));
    }
  }
  out.Close();
  EXPECT_EQ(Contents("RUN1.R00"), "    1.0000 0.20000E+01\n");
}

TEST_F(Files, AnInputIsReadOnlyAsFarAsItsLinesAreAskedFor) {
  // A line of sixteen million NULs (a device of zeros named as a file) is
  // refused after that many characters instead of filling the memory.
  auto zeros = LineReader::Open("/dev/zero");
  std::string line;
  EXPECT_EQ(FailureOf([&] { zeros.NextLine(line); }),
            "a line longer than 16777216 characters in line 1 of /dev/zero");
  // Lines split across the reader's blocks come out whole.
  std::string text;
  for (int i = 0; i < 30000; ++i) text += std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
  Put("long.dat", text);
  auto in = LineReader::Open(Path("long.dat"));
  for (int i = 0; i < 30000; ++i) {
    ASSERT_TRUE(in.NextLine(line));
    ASSERT_EQ(line, std::to_string(i));
  }
  EXPECT_FALSE(in.NextLine(line));
  EXPECT_EQ(in.line_number(), 30000);
}

}  // namespace
}  // namespace rvtmatch
