#include "run/deck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/error.h"
#include "compare.h"
#include "run/derived.h"
#include "run_helpers.h"

namespace rvtmatch {
namespace {
namespace fs = std::filesystem;
using ::rvtmatch::testing::ReadFile;
using ::rvtmatch::testing::ScratchDir;
using ::testing::HasSubstr;

// The two echo pages and the derived-parameter lines for a deck text.
std::string EchoPages(const std::string& deck_text) {
  // The order matters: the head fills the context that both writers print from,
  // WriteKeyDescriptions reads the remaining records from the same deck while it prints, and the
  // derived values must exist before their lines are written.
  ScratchDir dir("echo");
  auto ctx = std::make_unique<RunContext>();
  LineReader deck = LineReader::FromText("deck.dat", deck_text);
  {
    // The inner block ends the report's life before the file is read back, so no text is still
    // held by the open file.
    OutputFile report = OutputFile::CreateNew((dir.path() / "report.txt").string());
    ReadDeckHead(deck, ctx->main, ctx->fadata);
    WriteFirstPage(report, ctx->main, ctx->fadata);
    WriteKeyDescriptions(deck, report, ctx->main, ctx->fadata, ctx->smdata, ctx->amdata);
    DeriveSourceAndPath(ctx->main, ctx->fadata, ctx->spdata, ctx->pidata);
    WriteDerivedLines(report, ctx->main);
  }
  return ReadFile(dir.path() / "report.txt");
}

// Keeps everything through the end of the line that holds the phrase. If the phrase is not there,
// both searches give npos, npos + 1 wraps to 0 and the result is empty, so a reference report
// without that line cannot match a real echo.
std::string UpToDurationLine(const std::string& report) {
  const size_t pos = report.find("SOURCE EXCITATION DURATION");
  return report.substr(0, report.find('\n', pos) + 1);
}

class ReferenceEcho : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceEcho, MatchesTheReferenceReportUpToTheSourceDuration) {
  const fs::path ref = rvtmatch::testing::TestDataDir() / "reference" / GetParam();
  // The reference is cut because it goes on past the derived lines. The actual text is not cut, so
  // anything extra that is written after the duration line shows as a difference.
  const std::string expected = UpToDurationLine(ReadFile(ref / "expected" / "report.txt"));
  const std::string actual = EchoPages(ReadFile(ref / "deck.dat"));
  rvtmatch::testing::CompareRules rules;
  // The value is 1073741824, a line number beyond the end of these reports, so no line is treated
  // as computed.
  rules.first_computed_line = 1u << 30;  // all echo: one unit in the last digit
  const auto faults = rvtmatch::testing::CompareText(actual, expected, rules);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

INSTANTIATE_TEST_SUITE_P(AllReferenceDecks, ReferenceEcho,
                         ::testing::Values("k5zero", "builtin_k6_3", "user_seed", "site_layer",
                                           "paging"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// Records 1 to 5 without the keys, which each test adds. REPI = 20 and DEPTH = 10 give a distance
// of sqrt(400 + 100) = 22.3607 km.
const char* kHead =
    "TITLE LINE\n"
    "RUN1\n"
    "100.0 2.7 20.0 10.0 3.5\n"
    "200.0 1.0 0.6 6.0\n"
    "5.0 15.0 4 0.03\n";

// The key is given as 2 but the page must print 1, so the text cannot simply echo the key. The two
// site records follow the keys directly.
TEST(WriteKeyDescriptions, AnyNonZeroSiteKeyReadsTheSiteRecordsAndPrintsKeyOne) {
  const std::string report = EchoPages(std::string(kHead) +
                                       "2 0 0 0 0 0\n"
                                       "1.9 300.0 5.0 30.0 0.0\n"
                                       "2.5 1500.0\n");
  EXPECT_THAT(report, HasSubstr("     *** KEY1 = 1 : SITE RESPONSE IS COMPUTED\n"));
  EXPECT_THAT(
      report,
      HasSubstr("                SOIL      1.900   300.000     5.000    30.000     0.000\n"));
  EXPECT_THAT(report, HasSubstr("                ROCK      2.500  1500.000\n"));
}

// With a count of 0 no pair is read, and the next heading must follow the empty table with its
// blank lines intact.
TEST(WriteKeyDescriptions, AmplificationTableWithoutPairsPrintsOnlyItsHeading) {
  const std::string report = EchoPages(std::string(kHead) + "0 1 0 0 0 0\n0\n");
  EXPECT_THAT(report,
              HasSubstr("FACTORS ARE APPLIED :\n\n                             FREQ.      AMP.\n"
                        "                      NO.   (HERTZ)    FACTOR\n"
                        "                      -----------------------\n\n\n\n"
                        "     *** KEY3 = 0"));
}

// Three pairs are six numbers: two stand on the line of the count and the reader must fetch the
// other four from the next two lines.
TEST(WriteKeyDescriptions, AmplificationPairsMayContinueOverLines) {
  const std::string report =
      EchoPages(std::string(kHead) + "0 1 0 1 0 0\n3 0.1 1.0\n1.0 2.0\n10.0 2.5\n");
  EXPECT_THAT(report, HasSubstr("                        1    0.1000    1.0000\n\n"
                                "                        2    1.0000    2.0000\n\n"
                                "                        3   10.0000    2.5000\n"));
  // 0.05 * 22.3607 = 1.1180, which also shows that R is the distance with depth and not REPI, as
  // 0.05 * 20 would print 1.0000.
  EXPECT_THAT(report, HasSubstr("*** KEY4 = 1 : HERRMANN'S TERM, HERR = 0.05 * R =     1.1180\n"));
}

// Each refusal names the deck and the record in its message, and carries
// them as its place: the file, the record, and the line the record ends on
// (one line a record in these decks, so the record's own number).
TEST(ReadDeckHead, RefusesValuesThatMakeTheComputationUndefinedAtTheirRecord) {
  struct Case {
    const char* record3;
    const char* record5;
    const char* keys;
    const char* message;
    int64_t record;
  };
  const Case cases[] = {
      {"0.0 2.7 20 10 3.5", "5 15 4 0.03", "0 0 0 0 0 0", "stress drop DSIGMA must be positive", 3},
      {"-5 2.7 20 10 3.5", "5 15 4 0.03", "0 0 0 0 0 0", "stress drop DSIGMA must be positive", 3},
      {"100 0 20 10 3.5", "5 15 4 0.03", "0 0 0 0 0 0", "medium density RHO", 3},
      {"100 2.7 20 10 0", "5 15 4 0.03", "0 0 0 0 0 0", "shear wave velocity BETA", 3},
      {"100 2.7 0 0 3.5", "5 15 4 0.03", "0 0 0 0 0 0", "source-to-site distance is zero", 3},
      {"100 2.7 20 10 3.5", "0 15 4 0.03", "0 0 0 0 0 0", "between 0 and 100 %", 5},
      {"100 2.7 20 10 3.5", "100 15 4 0.03", "0 0 0 0 0 0", "between 0 and 100 %", 5},
      {"100 2.7 20 10 3.5", "5 15 4 0.03", "0 0 0 0 0 4", "KEY6 must be 0, 1, 2 or 3", 6},
  };
  for (const Case& c : cases) {
    auto ctx = std::make_unique<RunContext>();
    const std::string text =
        std::string("T\nRUN\n") + c.record3 + "\n200 1 0.6 6\n" + c.record5 + "\n" + c.keys + "\n";
    LineReader deck = LineReader::FromText("deck.dat", text);
    try {
      ReadDeckHead(deck, ctx->main, ctx->fadata);
      ADD_FAILURE() << "accepted " << c.record3 << " / " << c.record5 << " / " << c.keys;
    } catch (const Failure& e) {
      const std::string record = "deck record " + std::to_string(c.record);
      EXPECT_THAT(e.what(), HasSubstr(c.message));
      EXPECT_THAT(e.what(),
                  HasSubstr("line " + std::to_string(c.record) + " of deck.dat (" + record + ")"));
      EXPECT_EQ(e.place().file, "deck.dat") << c.message;
      EXPECT_EQ(e.place().line, c.record) << c.message;
      EXPECT_EQ(e.place().record, record) << c.message;
    }
  }
}

// Q is the first value of record 4, which the table above holds fixed.
TEST(ReadDeckHead, RefusesAZeroQualityFactor) {
  auto ctx = std::make_unique<RunContext>();
  LineReader deck = LineReader::FromText(
      "deck.dat", "T\nRUN\n100 2.7 20 10 3.5\n0 1 0.6 6\n5 15 4 0.03\n0 0 0 0 0 0\n");
  EXPECT_THROW(ReadDeckHead(deck, ctx->main, ctx->fadata), Failure);
}

// Under F10.3 a field without a point has its last three digits taken as decimals, so "5" is 5 /
// 1000 = 0.005, while the point in "12.5" is kept. The last line has no line end and still counts,
// which makes four entries.
TEST(ReadFrequencyFile, ReadsOneValuePerLineWithTheImpliedDecimalPoint) {
  auto ctx = std::make_unique<RunContext>();
  // A blank line counts as 0.0, which only the peak rows (entries 1 and 2)
  // may hold: an oscillator of 0 Hz is refused (RefusesOscillatorsThat...).
  LineReader in = LineReader::FromText("freq.dat", "     0.020\n\n5\n  12.5");
  ReadFrequencyFile(in, ctx->list, ctx->spdata);
  ASSERT_EQ(ctx->spdata.NFREQ, 4);
  EXPECT_FLOAT_EQ(ctx->list.FREQ[0], 0.02f);
  EXPECT_FLOAT_EQ(ctx->list.FREQ[1], 0.0f);    // a blank line counts as 0.0
  EXPECT_FLOAT_EQ(ctx->list.FREQ[2], 0.005f);  // "5" with F10.3
  EXPECT_FLOAT_EQ(ctx->list.FREQ[3], 12.5f);
}

TEST(ReadFrequencyFile, RefusesMoreThanTheCapacityOfTheList) {
  auto ctx = std::make_unique<RunContext>();
  std::string text;
  for (int i = 0; i < 351; ++i) text += "1.0\n";
  LineReader in = LineReader::FromText("freq.dat", text);
  try {
    ReadFrequencyFile(in, ctx->list, ctx->spdata);
    ADD_FAILURE() << "351 frequencies accepted";
  } catch (const Failure& e) {
    EXPECT_THAT(e.what(), HasSubstr("more than 350 frequencies"));
    EXPECT_THAT(e.what(), HasSubstr("line 351"));
    EXPECT_THAT(e.what(), HasSubstr("freq.dat"));
  }
}

}  // namespace
}  // namespace rvtmatch
