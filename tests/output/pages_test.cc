/*
 * Checks the page header and closing banner line by line against reference reports, and the
 * 80-column text rule that titles follow. WrittenLines runs a writer on a report file and returns
 * the lines it produced.
 */
#include "output/pages.h"

#include <gtest/gtest.h>

#include "output/scratch.h"

namespace rvtmatch {
namespace {

using testing::DeckTitle;
using testing::ExpectedLines;
using testing::ScratchDir;
using testing::Slice;
using testing::WrittenLines;

TEST(WritePageHeader, MatchesTheFirstLinesOfAReferenceReport) {
  ScratchDir scratch;
  const std::string title = DeckTitle("paging");
  const auto lines = WrittenLines([&](OutputFile& report) { WritePageHeader(report, title); });
  EXPECT_EQ(lines, Slice(ExpectedLines("paging", "report.txt"), 0, 3));
}

TEST(WritePageHeader, PadsAShortTitleOnTheRightToEightyColumns) {
  ScratchDir scratch;
  const auto lines = WrittenLines([](OutputFile& report) { WritePageHeader(report, "RUN"); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "");
  // RUN has 3 characters, so 77 blanks fill the title to 80 columns; the marker before it is not
  // counted.
  EXPECT_EQ(lines[2], "     *** RUN" + std::string(77, ' '));
}

TEST(WriteClosingBanner, MatchesTheEndOfAReferenceReport) {
  ScratchDir scratch;
  // The writer takes just the report, so it is passed directly without a lambda.
  const auto lines = WrittenLines(WriteClosingBanner);
  const auto expected = ExpectedLines("k5zero", "report.txt");
  // Guards the subtraction below, which would wrap around for a shorter list because sizes are
  // unsigned.
  ASSERT_GE(expected.size(), 8u);
  EXPECT_EQ(lines, Slice(expected, expected.size() - 8, 8));
  EXPECT_EQ(lines[3], "     ***   E N D   O F   P R O G R A M   ***");
}

TEST(Text80, PadsShortTextsAndCutsLongOnes) {
  EXPECT_EQ(Text80("AB"), "AB" + std::string(78, ' '));
  EXPECT_EQ(Text80(std::string(85, 'X')), std::string(80, 'X'));
}

}  // namespace
}  // namespace rvtmatch
