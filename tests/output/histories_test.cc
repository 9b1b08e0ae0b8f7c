/*
 * Checks the printed form of the time histories, both the sample files and their page in the
 * report. A history file is written in two steps on one open OutputFile: the head puts the title
 * and the kind, then the body adds the count line and the samples and closes the file. The report
 * functions leave the report open and are called in page order, from the heading through the
 * blocks and ratios to the closing banner.
 */
#include "output/histories.h"

#include <gtest/gtest.h>

#include <vector>

#include "output/pages.h"
#include "output/scratch.h"

namespace rvtmatch {
namespace {

using testing::DeckTitle;
using testing::ExpectedLines;
using testing::Field;
using testing::ReadLines;
using testing::ScratchDir;
using testing::Slice;
using testing::WrittenLines;

struct ReferenceHistory {
  const char* run;
  const char* file;
  HistoryKind kind;
  int32_t NITT;
};

// Every time-history file of the reference runs, rewritten from the values
// it holds (five printed digits read back print the same).
TEST(HistoryFile, MatchesTheReferenceFilesLineForLine) {
  const ReferenceHistory cases[] = {
      {"paging", "PAGE.A02", HistoryKind::kAcceleration, 2},
      {"builtin_k6_3", "B3.A02", HistoryKind::kAcceleration, 2},
      {"builtin_k6_3", "B3.V02", HistoryKind::kVelocity, 2},
      {"builtin_k6_3", "B3.D02", HistoryKind::kDisplacement, 2},
      {"user_seed", "USR.V02", HistoryKind::kVelocity, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto expected = ExpectedLines(c.run, c.file);
    ASSERT_GT(expected.size(), 3u);
    // The third line has fixed columns: the count in the first five, DT in the ten from index 15
    // and the peak in the ten from index 41.
    const int32_t NPT = std::stoi(expected[2].substr(0, 5));
    const float DT = Field(expected[2], 15, 10);
    const float peak = Field(expected[2], 41, 10);
    std::vector<float> THOUT;
    for (std::size_t n = 3; n < expected.size(); ++n) {
      // Samples are cut by width and not at blanks, because a negative value fills all twelve
      // columns and touches the one before it.
      for (std::size_t at = 0; at + 12 <= expected[n].size(); at += 12) {
        THOUT.push_back(Field(expected[n], at, 12));
      }
    }
    ASSERT_EQ(THOUT.size(), static_cast<std::size_t>(NPT));
    ScratchDir scratch;
    const auto lines = WrittenLines([&](OutputFile& file) {
      WriteHistoryFileHead(file, c.kind, DeckTitle(c.run), c.NITT);
      WriteHistoryFileBody(file, c.kind, NPT, DT, peak, THOUT.data());
      EXPECT_FALSE(file.is_open()) << "the body closes the file";
    });
    EXPECT_EQ(lines, expected);
  }
}

TEST(HistoryFile, SixSamplesALineWithTheRemainderLastAndNegativesTouching) {
  const struct {
    int32_t NPT;
    std::size_t lines;
    std::size_t last_values;
  } cases[] = {{0, 1, 0},      {1, 1, 1},       {1020, 170, 6},   {1021, 171, 1},
               {4096, 683, 4}, {8192, 1366, 2}, {16384, 2731, 4}, {65536, 10923, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.NPT);
    std::vector<float> THOUT(static_cast<std::size_t>(c.NPT));
    for (std::size_t j = 0; j < THOUT.size(); ++j) THOUT[j] = j % 2 == 0 ? -0.123456f : 25.0f;
    ScratchDir scratch;
    const auto lines = WrittenLines([&](OutputFile& file) {
      WriteHistoryFileHead(file, HistoryKind::kAcceleration, "T", 0);
      WriteHistoryFileBody(file, HistoryKind::kAcceleration, c.NPT, 0.005f, 0.5f, THOUT.data());
    });
    ASSERT_EQ(lines.size(), 3 + c.lines);
    EXPECT_EQ(lines[0], Text80("T"));
    EXPECT_EQ(lines[1], "OUTPUT ACCELERATION TIME HISTORY (G'S) : NIT =  0");
    const std::string count = std::to_string(c.NPT);
    // The count is set to the right in five columns, so 1020 gets one leading blank and 65536
    // none.
    EXPECT_EQ(lines[2], std::string(5 - count.size(), ' ') + count +
                            "     DT =     0.0050 SEC  ,  AMAX =     0.5000 G");
    if (c.NPT >= 6) {
      EXPECT_EQ(lines[3],
                "-0.12346E+00 0.25000E+02-0.12346E+00 0.25000E+02-0.12346E+00"
                " 0.25000E+02");
    }
    EXPECT_EQ(lines.back().size(), 12 * c.last_values);
    // No line is empty or short except the last.
    for (std::size_t n = 3; n + 1 < lines.size(); ++n) ASSERT_EQ(lines[n].size(), 72u) << n;
  }
}

TEST(HistoryReport, TheLastPageMatchesAReferenceReport) {
  const auto expected = ExpectedLines("builtin_k6_3", "report.txt");
  // Steps back from the end to the last line that holds only "1", which opens a page. The loop
  // stops one past that line, so the slice below starts at last_page - 1 to include it.
  std::size_t last_page = expected.size();
  while (last_page > 0 && expected[last_page - 1] != "1") --last_page;
  ASSERT_GT(last_page, 0u);
  ScratchDir scratch;
  const auto lines = WrittenLines([&](OutputFile& report) {
    WriteHistoryHeading(report, DeckTitle("builtin_k6_3"));
    WriteHistoryReportBlock(report, HistoryKind::kAcceleration, "B3.A02", 16384, 0.005f, 0.0446f);
    WriteHistoryReportBlock(report, HistoryKind::kVelocity, "B3.V02", 16384, 0.005f, 6.9773f);
    WriteHistoryReportBlock(report, HistoryKind::kDisplacement, "B3.D02", 16384, 0.005f, 25.0f);
    // The ratio is passed in and not formed from the printed peaks: 6.9773 / 0.0446 would give
    // about 156.442.
    WriteVelocityRatio(report, 156.4337f);
    WriteShapeRatio(report, 22.4695f);
    WriteClosingBanner(report);
  });
  EXPECT_EQ(lines, Slice(expected, last_page - 1, expected.size()));
}

TEST(HistoryReport, ValuesTooLargeForTheirFieldsPrintAsAsterisks) {
  ScratchDir scratch;
  const auto lines = WrittenLines([&](OutputFile& report) {
    // The count needs six columns where five exist. With four decimals, 1000000.0000 and the ratio
    // -250000.0000 take twelve characters in fields of ten. Asterisks fill the field, so the text
    // after it keeps its place.
    WriteHistoryReportBlock(report, HistoryKind::kVelocity, "X.V00", 123456, 0.01f, 1.0e6f);
    WriteVelocityRatio(report, -2.5e5f);
  });
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4],
            "             NPT = *****  ,  DT =     0.0100 SEC.  AND  VMAX = ********** CM/SEC");
  EXPECT_EQ(lines[7], "     *** VMAX / AMAX = ********** CM/SEC/G");
}

}  // namespace
}  // namespace rvtmatch
