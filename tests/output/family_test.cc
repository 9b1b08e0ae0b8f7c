/*
 * Tests how the names of a run's output files are formed and how the files are created and listed
 * in the report. A title yields a base (BaseName), the base gets a letter and an iteration tag
 * (ComposeFamily), and CreateFamily opens the files in FamilyFiles while it writes the list. Tests
 * that create files work in a ScratchDir, because the names are relative and FilesOnDisk reads the
 * current folder. A file shows under its name once it is closed, so CloseAll comes before the
 * folder is compared.
 */
#include "output/family.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "common/error.h"
#include "output/pages.h"
#include "output/scratch.h"

namespace rvtmatch {
namespace {

using testing::ExpectedLines;
using testing::FindLine;
using testing::ReadText;
using testing::ScratchDir;
using testing::Slice;
using testing::WrittenLines;

// Returns the message so that a test can compare its text. The fixed string for an action that
// does not throw matches no expected message, so a missing refusal fails the comparison; an
// exception of another type passes through and fails the test.
std::string FailureMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

// Names of the files in the working folder, the report left out.
std::set<std::string> FilesOnDisk() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name != "written.txt") names.insert(name);
  }
  return names;
}

// A file of the family takes its name when it is complete: closing the
// open ones names them.
void CloseAll(FamilyFiles& files) {
  // V and D may never have been opened, depending on KEY6, so Close has to accept a file that is
  // not open.
  for (OutputFile* f : {&files.R, &files.S, &files.A, &files.V, &files.D}) f->Close();
}

// The sign and digit of -1 fill both columns, so no zero is added, while 100 needs three columns
// and becomes asterisks.
TEST(IterationTag, WritesTheCountInTwoColumnsWithALeadingZero) {
  const struct {
    int32_t n;
    const char* tag;
  } cases[] = {{0, "00"},  {7, "07"},  {10, "10"},  {12, "12"},
               {15, "15"}, {99, "99"}, {100, "**"}, {-1, "-1"}};
  for (const auto& c : cases) EXPECT_EQ(IterationTag(c.n), c.tag) << "n = " << c.n;
}

TEST(BaseName, TakesTheCharactersBeforeTheFirstBlank) {
  EXPECT_EQ(BaseName(Text80("RUN1 rest of the title")), "RUN1");
  EXPECT_EQ(BaseName("B3"), "B3");
  EXPECT_EQ(BaseName(std::string(76, 'N') + "    "), std::string(76, 'N'));
}

TEST(BaseName, RefusesAnEmptyBase) {
  // The last title starts with a blank: nothing comes before the first blank, so the base is empty
  // although the title is not.
  for (const std::string& title : {std::string(), Text80(""), Text80(" RUN1")}) {
    EXPECT_EQ(FailureMessage([&] { BaseName(title); }),
              "the common output file name (deck record 2) is empty");
  }
}

TEST(BaseName, RefusesABaseThatWouldCutTheTag) {
  // None of these titles has a blank, so the whole text counts as the base. With 77 characters the
  // file name would reach 81.
  for (const std::string& title :
       {std::string(77, 'N'), std::string(80, 'N'), std::string(90, 'N')}) {
    EXPECT_EQ(FailureMessage([&] { BaseName(title); }),
              "the common output file name (deck record 2) is longer than 76 characters: the file "
              "names would be cut")
        << title.size() << " characters";
  }
}

TEST(BaseName, RefusesABaseThatIsNotAPlainFileNameOfTheWorkingFolder) {
  const struct {
    // A std::string, since one case holds a zero byte, at which a plain character pointer would
    // end the text.
    std::string title;
    const char* fault;
  } cases[] = {
      {"../ESC1", "'../ESC1' holds a folder separator"},
      {"/tmp/ESC1", "'/tmp/ESC1' holds a folder separator"},
      {"runs/ESC1", "'runs/ESC1' holds a folder separator"},
      {"ESC\\1", "'ESC\\1' holds a folder separator"},
      {".", "'.' names a folder, not a file"},
      {"..", "'..' names a folder, not a file"},
      {"ESC\t1", "holds a control character (code 9)"},
      {std::string("ESC") + '\0' + "1", "holds a control character (code 0)"},
      {"ESC\x7f", "holds a control character (code 127)"},
  };
  for (const auto& c : cases) {
    const std::string expected =
        std::string("the common output file name (deck record 2) ") + c.fault;
    const std::string message = FailureMessage([&] { BaseName(Text80(c.title)); });
    // Only the front of the message is compared, which leaves the wording after the fault open.
    EXPECT_EQ(message.substr(0, expected.size()), expected) << c.title;
  }
  EXPECT_EQ(BaseName(Text80("...ESC1 (dots inside a name are a name)")), "...ESC1");
  // The two bytes of the accented letter are above 127 and turn negative where char is signed, so
  // a plain test for codes below 32 would refuse them by mistake.
  EXPECT_EQ(BaseName(Text80("R\xc3\xa9SEAU")), "R\xc3\xa9SEAU");
}

TEST(ComposeFamily, TagsTheRvtFileWithNIT1AndTheOthersWithNITT) {
  // Different counts, 3 and 5, make a swap of the two arguments visible; equal counts could not
  // show it.
  const FileFamily names = ComposeFamily(Text80("RUN1"), 3, 5);
  EXPECT_EQ(names.R, "RUN1.R03");
  EXPECT_EQ(names.S, "RUN1.S05");
  EXPECT_EQ(names.A, "RUN1.A05");
  EXPECT_EQ(names.V, "RUN1.V05");
  EXPECT_EQ(names.D, "RUN1.D05");
  const FileFamily tens = ComposeFamily("X", 10, 15);
  EXPECT_EQ(tens.R, "X.R10");
  EXPECT_EQ(tens.D, "X.D15");
}

// The dot, the letter and the two digits add four characters, which is where the limit of 76 for
// the base comes from.
TEST(ComposeFamily, ABaseOf76CharactersGivesNamesOf80) {
  const std::string base(76, 'B');
  const FileFamily names = ComposeFamily(base, 0, 0);
  EXPECT_EQ(names.R, base + ".R00");
  EXPECT_EQ(names.V, base + ".V00");
  EXPECT_EQ(names.R.size(), 80u);
}

// The family part of a reference report: from the two empty lines before
// the first family line, as many lines as the writer produced.
struct ReferenceFamily {
  const char* run;
  const char* TITLE2;
  int32_t KEY5, KEY6, NIT1, NITT;
  const char* first_line;
};

TEST(CreateFamily, ListsAndCreatesTheFilesOfTheReferenceRuns) {
  // The last run has KEY5 = 0: it gets one file and the singular heading, although its KEY6 is 3.
  const ReferenceFamily runs[] = {
      {"builtin_k6_3", "B3", 1, 3, 1, 2, "*** KEY6 = 3 : OUTPUT FILES ARE :"},
      {"paging", "PAGE", 1, 0, 1, 2, "*** KEY6 = 0 : OUTPUT FILES ARE :"},
      {"k5zero", "K5Z", 0, 3, 0, 0, "*** OUTPUT FILE IS : "},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.run);
    ScratchDir scratch;
    const FileFamily names = ComposeFamily(Text80(run.TITLE2), run.NIT1, run.NITT);
    FamilyFiles files;
    const auto lines = WrittenLines(
        [&](OutputFile& report) { CreateFamily(report, run.KEY5, run.KEY6, names, files); });
    const auto expected = ExpectedLines(run.run, "report.txt");
    const std::size_t first = FindLine(expected, run.first_line);
    // An index equal to the size means that the heading was not found. Stopping here keeps the
    // slice below from starting near the end of the report.
    ASSERT_LT(first, expected.size());
    EXPECT_EQ(lines, Slice(expected, first - 2, lines.size()));

    EXPECT_FALSE(std::filesystem::exists(names.R)) << "named before it is complete";
    CloseAll(files);
    std::set<std::string> expected_files;
    for (const auto& entry :
         std::filesystem::directory_iterator(testing::ReferenceDir(run.run) / "expected")) {
      const std::string name = entry.path().filename().string();
      // The reference folder also keeps the report and a .status entry, which CreateFamily does
      // not make.
      if (name != "report.txt" && name != ".status") expected_files.insert(name);
    }
    EXPECT_EQ(FilesOnDisk(), expected_files);
  }
}

TEST(CreateFamily, KEY6ChoosesTheHistoryFilesAndTheirListNumbers) {
  const struct {
    int32_t KEY6;
    std::vector<std::string> listed;  // in list order, numbered from 1
  } cases[] = {
      {0, {"RUN1.R03", "RUN1.S05", "RUN1.A05"}},
      {1, {"RUN1.R03", "RUN1.S05", "RUN1.A05", "RUN1.V05"}},
      {2, {"RUN1.R03", "RUN1.S05", "RUN1.A05", "RUN1.D05"}},
      {3, {"RUN1.R03", "RUN1.S05", "RUN1.A05", "RUN1.V05", "RUN1.D05"}},
  };
  const FileFamily names = ComposeFamily("RUN1", 3, 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.KEY6);
    ScratchDir scratch;
    FamilyFiles files;
    const auto lines =
        WrittenLines([&](OutputFile& report) { CreateFamily(report, 1, c.KEY6, names, files); });
    ASSERT_EQ(lines.size(), 3 + 2 * c.listed.size());
    EXPECT_EQ(lines[2], "     *** KEY6 = " + std::to_string(c.KEY6) + " : OUTPUT FILES ARE :");
    for (std::size_t k = 0; k < c.listed.size(); ++k) {
      EXPECT_EQ(lines[3 + 2 * k], "");
      EXPECT_EQ(lines[4 + 2 * k],
                std::string(20, ' ') + std::to_string(k + 1) + " : " + Text80(c.listed[k]));
    }
    // KEY6 works as two switches, 1 for V and 2 for D, and 3 sets both. The list numbers have no
    // gap: D is number 4 without V and number 5 with it.
    EXPECT_EQ(files.V.is_open(), c.KEY6 == 1 || c.KEY6 == 3);
    EXPECT_EQ(files.D.is_open(), c.KEY6 == 2 || c.KEY6 == 3);
    CloseAll(files);
    EXPECT_EQ(FilesOnDisk(), std::set<std::string>(c.listed.begin(), c.listed.end()));
  }
}

TEST(CreateFamily, WithoutSynthesisCreatesOnlyTheRvtFileWhateverKEY6) {
  ScratchDir scratch;
  FamilyFiles files;
  const auto lines = WrittenLines(
      [&](OutputFile& report) { CreateFamily(report, 0, 3, ComposeFamily("RUN1", 0, 0), files); });
  // A lone file is named on the heading line itself, without a list number.
  const std::vector<std::string> expected = {
      "", "", std::string(29, ' ') + "*** OUTPUT FILE IS : " + Text80("RUN1.R00")};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(files.R.is_open());
  EXPECT_FALSE(files.S.is_open());
  CloseAll(files);
  EXPECT_EQ(FilesOnDisk(), std::set<std::string>{"RUN1.R00"});
}

TEST(CreateFamily, StopsAtAnExistingFileAndLeavesItUntouched) {
  ScratchDir scratch;
  { std::ofstream("RUN1.A05") << "earlier run\n"; }
  // R and S are created before A is refused, and V and D are not reached.
  const FileFamily names = ComposeFamily("RUN1", 3, 5);
  FamilyFiles files;
  std::string message;
  {
    // The report lives only in this block, so it is closed before it is read back below.
    OutputFile report = OutputFile::CreateNew("written.txt");
    message = FailureMessage([&] { CreateFamily(report, 1, 3, names, files); });
  }
  EXPECT_NE(message.find("RUN1.A05"), std::string::npos) << message;
  EXPECT_EQ(ReadText("RUN1.A05"), "earlier run\n");
  CloseAll(files);
  // The files created before the refusal are not undone: R and S stay and get their names from
  // CloseAll.
  EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"RUN1.R03", "RUN1.S05", "RUN1.A05"}));
  // The report keeps what was written: the list up to the refused name.
  const auto lines = testing::ReadLines("written.txt");
  ASSERT_FALSE(lines.empty());
  // A list line is written before its file is created, so the refused name is the last one in the
  // report.
  EXPECT_EQ(lines.back(), std::string(20, ' ') + "3 : " + Text80("RUN1.A05"));
}

TEST(CreateFamily, AnExistingRvtFileStopsBeforeAnyReportLine) {
  ScratchDir scratch;
  { std::ofstream("RUN1.R00") << "earlier run\n"; }
  FamilyFiles files;
  std::string message;
  {
    OutputFile report = OutputFile::CreateNew("written.txt");
    message =
        FailureMessage([&] { CreateFamily(report, 0, 0, ComposeFamily("RUN1", 0, 0), files); });
  }
  EXPECT_NE(message.find("RUN1.R00"), std::string::npos) << message;
  EXPECT_EQ(ReadText("RUN1.R00"), "earlier run\n");
  // Here the file is created before the heading is written, the reverse of the order seen for the
  // listed A file, so the report is still empty.
  EXPECT_EQ(ReadText("written.txt"), "");
}

}  // namespace
}  // namespace rvtmatch
