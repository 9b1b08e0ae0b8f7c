// Free-format reads: separators, repeat counts, null values, slash, lines
// and the diagnostics of a failed read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "support/failure_of.h"
#include "textio/format.h"
#include "textio/lines.h"
#include "textio/liststmt.h"

namespace rvtmatch {
namespace {

// Null values and a slash leave a target as it was, so the tests need a start value that none of
// the inputs contain.
constexpr float kUnset = -999.0f;

// Takes the reader from the caller, so that a later call on the same reader shows where the next
// statement begins. Elements the statement does not set stay kUnset.
std::vector<float> Reals(LineReader& in, size_t n) {
  std::vector<float> x(n, kUnset);
  std::vector<ListTarget> targets;
  for (float& v : x) targets.emplace_back(&v);
  ReadList(in, targets);
  return x;
}

std::vector<float> Reals(const std::string& text, size_t n) {
  auto in = LineReader::FromText("deck.dat", text);
  return Reals(in, n);
}

using ::rvtmatch::testing::FailureOf;

// In the first case the line end and the comma together form one separator. In the second, the
// comma after 1 has already ended that value, so the comma on the next line closes an empty item:
// the second target stays unset and 2 goes to the third. Tabs count as blanks.
TEST(ReadList, ALineEndIsABlankSoACommaAfterItOnlySeparates) {
  EXPECT_EQ(Reals("1\n, 2 3\n", 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Reals("1,\n,2 3\n", 3), (std::vector<float>{1, kUnset, 2}));
  EXPECT_EQ(Reals("1\t2,\t3\n", 3), (std::vector<float>{1, 2, 3}));
}

TEST(ReadList, ValuesContinueOverLinesAndEmptyLinesAreSkipped) {
  EXPECT_EQ(Reals("1\n\n   \n2\n3 4\n", 4), (std::vector<float>{1, 2, 3, 4}));
}

// The copies of a repeated value are converted one by one for the target each reaches, so 0 is
// read as a real and as an integer in turn.
TEST(ReadList, RepeatedValuesMayFillTargetsOfDifferentTypes) {
  float a = kUnset, c = kUnset;
  int32_t b = -1, d = -1;
  auto in = LineReader::FromText("deck.dat", "4*0\n");
  ReadList(in, std::vector<ListTarget>{&a, &b, &c, &d});
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(d, 0);
}

// A count with nothing after its star stands for that many nulls. The comma in "2*,5" ends those
// two and adds no third, so 5 reaches the third target. A slash ends the statement at once: the 3
// behind it is never stored.
TEST(ReadList, NullValuesAndSlashLeaveTargetsUnchanged) {
  EXPECT_EQ(Reals("1 2*\n3\n", 4), (std::vector<float>{1, kUnset, kUnset, 3}));
  EXPECT_EQ(Reals("2*,5\n", 3), (std::vector<float>{kUnset, kUnset, 5}));
  EXPECT_EQ(Reals("1 2/3\n", 4), (std::vector<float>{1, 2, kUnset, kUnset}));
  EXPECT_EQ(Reals("1,/\n", 3), (std::vector<float>{1, kUnset, kUnset}));
  EXPECT_EQ(Reals("1\n/\n", 3), (std::vector<float>{1, kUnset, kUnset}));
}

TEST(ReadList, TheRestOfTheLastLineIsIgnored) {
  auto in = LineReader::FromText("deck.dat", "1 2 3 words\n4 5*6 /\n7\n");
  EXPECT_EQ(Reals(in, 2), (std::vector<float>{1, 2}));
  EXPECT_EQ(Reals(in, 3), (std::vector<float>{4, 6, 6}));  // copies past the targets dropped
  EXPECT_EQ(Reals(in, 1), (std::vector<float>{7}));
}

// Unlike a fixed-column field, a list item has no implied decimals: 25E-1 is 2.5 and -3 stays
// whole.
TEST(ReadList, RealsTakeEveryDecimalForm) {
  EXPECT_EQ(Reals("1.5e2 2.d0 -3 +4. .5 1.5+3 25E-1\n", 7),
            (std::vector<float>{150, 2, -3, 4, 0.5f, 1500, 2.5f}));
}

TEST(ReadList, AnEmptyStatementSkipsOneLine) {
  auto in = LineReader::FromText("deck.dat", "1\n2\n");
  ReadList(in, {});
  EXPECT_EQ(Reals(in, 1), (std::vector<float>{2}));
}

TEST(ReadList, AVeryLongLineReadsWhole) {
  constexpr size_t kValues = 50000;
  std::string line;
  // The separators alternate between blank and comma, and value k is its last digit, so elements
  // 12345 and 49999 must be 5 and 9.
  for (size_t k = 0; k < kValues; ++k) line += std::to_string(k % 10) + (k % 2 ? "," : " ");
  std::vector<float> x = Reals(line + "\n", kValues);
  EXPECT_EQ(x.front(), 0.0f);
  EXPECT_EQ(x[12345], 5.0f);
  EXPECT_EQ(x.back(), 9.0f);
}

// As with formatted reads, a refused line is used up, so each statement here meets the next line.
// The range is not symmetric: 2147483648 is refused, but its negative is the smallest int32_t and
// is accepted.
TEST(ReadList, IntegerTargetsRefuseRealsAndOverflow) {
  int32_t n = 0;
  auto in = LineReader::FromText("deck.dat", "1 2\n1.5\n2147483648\n-2147483648\n0*3\n");
  ReadList(in, std::vector<ListTarget>{&n});
  EXPECT_EQ(FailureOf([&] { ReadList(in, std::vector<ListTarget>{&n}, "deck record 6"); }),
            "unreadable integer '1.5' in line 2 of deck.dat (deck record 6)");
  EXPECT_EQ(FailureOf([&] { ReadList(in, std::vector<ListTarget>{&n}); }),
            "integer '2147483648' out of range in line 3 of deck.dat");
  ReadList(in, std::vector<ListTarget>{&n});
  EXPECT_EQ(n, -2147483647 - 1);
  EXPECT_EQ(FailureOf([&] { ReadList(in, std::vector<ListTarget>{&n}); }),
            "repeat count 0 in '0*3' in line 5 of deck.dat");
}

// Each text is one item and is quoted whole. In "1*2*3" only the first star marks a count, which
// leaves "2*3" as the unreadable value. A bad or absent count has messages of its own.
TEST(ReadList, UnreadableValuesAreRefused) {
  for (const char* text : {"abc", "1..2", "--1", "1e", "1.5e+", ".", "-", "1*2*3"}) {
    EXPECT_EQ(FailureOf([&] { Reals(std::string(text) + "\n", 1); }),
              "unreadable number '" + std::string(text) + "' in line 1 of deck.dat")
        << text;
  }
  EXPECT_EQ(FailureOf([&] { Reals("x*5\n", 1); }),
            "unreadable repeat count in 'x*5' in line 1 of deck.dat");
  EXPECT_EQ(FailureOf([&] { Reals("*5\n", 1); }),
            "missing repeat count in '*5' in line 1 of deck.dat");
  EXPECT_EQ(FailureOf([&] { Reals("1e39\n", 1); }),
            "number '1e39' out of range in line 1 of deck.dat");
  EXPECT_EQ(FailureOf([&] { Reals("-2x\n", 1); }), "unreadable number '-2x' in line 1 of deck.dat");
}

TEST(ReadList, EndOfFileBeforeTheLastTargetIsAFailure) {
  EXPECT_EQ(
      FailureOf([&] {
        auto in = LineReader::FromText("deck.dat", "M6 SCENARIO\n1 2\n\n");
        std::string title;
        ReadFormatted(in, Format::Parse("(A80)"), std::vector<Target>{TextTarget{&title, 80}});
        Reals(in, 3);
      }),
      "end of file after line 3 of deck.dat");
  std::vector<float> x(2, kUnset);
  auto in = LineReader::FromText("deck.dat", "1\n");
  EXPECT_EQ(FailureOf([&] {
              ReadList(in, std::vector<ListTarget>{&x[0], &x[1]}, "deck record 4");
            }),
            "end of file after line 1 of deck.dat (deck record 4)");
}

TEST(ListStatement, ACountThenThatManyPairsReadsOverLines) {
  auto in = LineReader::FromText("deck.dat", "3 0.1 2.5\n 0.2 2*1.5 7 ignored\n9\n");
  ListStatement record(in, "deck record 9");
  int32_t count = 0;
  record.Read(&count);
  ASSERT_EQ(count, 3);
  std::vector<float> pairs(6, kUnset);
  // Items are asked for one at a time, so the record itself must remember its place in the line
  // and the copy of 1.5 still owed after the first.
  for (float& x : pairs) record.Read(&x);
  // Finish closes the statement and leaves " ignored" unread. After it, a further Read throws
  // instead of taking input that belongs to the next statement.
  record.Finish();
  EXPECT_EQ(pairs, (std::vector<float>{0.1f, 2.5f, 0.2f, 1.5f, 1.5f, 7}));
  EXPECT_EQ(Reals(in, 1), (std::vector<float>{9}));  // the next statement starts on the next line
  EXPECT_THROW(record.Read(&count), Failure);
}

// Each target is a separate Read call, so the pending copies, the pending nulls and the slash must
// outlast the call that met them. Once the slash is reached, Read returns and leaves its target
// alone.
TEST(ListStatement, RepeatsNullsAndSlashCarryAcrossItems) {
  auto in = LineReader::FromText("deck.dat", "2*4 2* 5 /\n");
  ListStatement record(in, "");
  std::vector<float> x(6, kUnset);
  for (float& v : x) record.Read(&v);
  EXPECT_EQ(x, (std::vector<float>{4, 4, kUnset, kUnset, 5, kUnset}));
}

// The record name is given once, to the constructor, and must still appear in a failure raised by
// a later Read.
TEST(ListStatement, EndOfFileNamesTheRecord) {
  auto in = LineReader::FromText("deck.dat", "2 1.0\n");
  ListStatement record(in, "deck record 14");
  int32_t count = 0;
  float x = 0.0f;
  record.Read(&count);
  record.Read(&x);
  EXPECT_EQ(FailureOf([&] { record.Read(&x); }),
            "end of file after line 1 of deck.dat (deck record 14)");
}

}  // namespace
}  // namespace rvtmatch
