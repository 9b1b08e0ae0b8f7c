// Opening input files and creating output files: the refusals and what
// reaches the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/error.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/outfile.h"
#include "support/failure_of.h"

namespace rvtmatch {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named by process id and test name, so test processes running at
// the same time do not meet in one folder. Put and Contents work inside it through Path, and
// TearDown removes it.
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

  fs::path dir_;
};

using ::rvtmatch::testing::FailureOf;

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
    // The move hands over the open file, so only the new object still writes and closes it at the
    // end of the scope.
    OutputFile moved = std::move(out);
    EXPECT_FALSE(out.is_open());
    moved.WriteText("end\n");
  }  // closed and flushed here
  // 5X gives five blanks and I5 right-justifies 4096 in five columns, hence two blanks after the
  // equals sign.
  EXPECT_EQ(Contents("report.txt"), "     NPT =  4096\nend\n");
  EXPECT_EQ(FailureOf([&] { OutputFile::CreateNew(Path("report.txt")); }),
            "output file '" + Path("report.txt") + "' already exists");
  // Reading again after the refusal proves that the failed creation did not truncate the file.
  EXPECT_EQ(Contents("report.txt"), "     NPT =  4096\nend\n");
  EXPECT_EQ(
      FailureOf([&] { OutputFile::CreateNew(Path("no/such/dir.txt")); }),
      "cannot create output file '" + Path("no/such/dir.txt") + "': No such file or directory");
}

TEST_F(Files, ReplacingAnOutputFileRemovesItsNameAndLeavesOtherNamesOfTheFileAlone) {
  Put("deck.dat", "the deck\n");
  // Both names lead to the contents of deck.dat, so opening either for truncation would destroy
  // the deck; replacing has to remove the name first.
  fs::create_hard_link(Path("deck.dat"), Path("report.txt"));
  fs::create_symlink(Path("deck.dat"), Path("link.txt"));
  for (const char* name : {"report.txt", "link.txt", "new.txt"}) {
    OutputFile out = OutputFile::CreateNew(Path(name), Existing::kReplace);
    out.WriteText("replaced\n");
    out.Close();
    EXPECT_EQ(Contents(name), "replaced\n") << name;
  }
  // Contents follows links, so the check in the loop would pass even if the text had gone through
  // the link.
  EXPECT_FALSE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(Contents("deck.dat"), "the deck\n") << "the file behind a link keeps its contents";
  fs::create_directory(Path("folder"));
  EXPECT_EQ(FailureOf([&] { OutputFile::CreateNew(Path("folder"), Existing::kReplace); }),
            "cannot replace output file '" + Path("folder") + "': Is a directory");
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

}  // namespace
}  // namespace rvtmatch
