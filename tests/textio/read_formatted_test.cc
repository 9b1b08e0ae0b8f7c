// Fixed-column reads: field rules, text fields, positioning, reversion
// onto further lines, and the diagnostics of a failed read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "support/failure_of.h"
#include "textio/format.h"
#include "textio/lines.h"

namespace rvtmatch {
namespace {

// Reads one real with `format` from a one-line text.
float ReadReal(const std::string& format, const std::string& line) {
  // The start value appears in no table row, so a read that stored nothing would show up even for
  // a blank field, whose expected result is zero.
  float x = -999.0f;
  auto in = LineReader::FromText("case", line + "\n");
  ReadFormatted(in, Format::Parse(format), std::vector<Target>{&x});
  return x;
}

using ::rvtmatch::testing::FailureOf;

// One row of the table below. The field becomes the whole input line, so it may be shorter than
// the format's width, leaving blank columns, or longer, leaving columns unread.
struct RealField {
  const char* format;
  const char* field;
  float expected;
};

// A written point overrides the descriptor's decimals; without one, the digits are divided by
// 10^d. So F10.3 reads 125 as 125/1000 = 0.125, and 15-1 as 15/1000 with exponent -1, which is
// 0.0015. For (3X, F4.2) the first three columns are skipped and the next four hold " 1.2", so the
// 5 is never seen.
TEST(ReadFormatted, RealFieldsTakeImpliedPointsExponentsAndBlanks) {
  const std::vector<RealField> table = {
      {"(F10.3)", "12.5", 12.5f},
      {"(F10.3)", "125", 0.125f},  // implied decimal point
      {"(F10.3)", "    -125", -0.125f},
      {"(F10.3)", "1 2 5", 0.125f},   // blanks ignored
      {"(F10.3)", "1.5+3", 1500.0f},  // exponent with a bare sign
      {"(F10.3)", "1.5-3", 0.0015f},
      {"(F10.3)", "15-1", 0.0015f},  // implied point, then exponent
      {"(F10.3)", "2.5d-1", 0.25f},
      {"(F10.3)", "2.5E 1", 25.0f},
      {"(F10.3)", "+.5", 0.5f},
      {"(F10.3)", "", 0.0f},  // an all-blank field is zero
      {"(E15.7)", "  0.5233165E-03", 0.5233165e-3f},
      {"(E15.7)", " -0.4383048E-02", -0.4383048e-2f},
      {"(F5.1)", "1234567", 1234.5f},  // only five columns are read
      {"(3X, F4.2)", "999 1.25", 1.2f},
      {"(F9.6)", " 0.012345", 0.012345f},
  };
  // The comparison is exact, so each read must give the very float the compiler gives for the
  // expected literal, not just a close one.
  for (const RealField& c : table) {
    EXPECT_EQ(ReadReal(c.format, c.field), c.expected) << c.format << " '" << c.field << "'";
  }
}

// Columns 1 to 4 hold "2 04", which closes up to 204, and columns 5 to 8 hold "  -7". The I5 field
// lies wholly past the end of the line and still reads as zero; the start values of -1 show that
// it was stored.
TEST(ReadFormatted, IntegerFieldsIgnoreBlanksAndReadBlankAsZero) {
  int32_t a = -1, b = -1, c = -1;
  auto in = LineReader::FromText("case", "2 04  -7\n");
  ReadFormatted(in, Format::Parse("(I4, I4, I5)"), std::vector<Target>{&a, &b, &c});
  EXPECT_EQ(a, 204);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(c, 0);
}

// TextTarget carries the length of the variable, and the result has exactly that length. A bare A
// takes its width from the target, so 8 characters are padded to 14. A8 into 3 characters keeps
// the last three, "fgh", while A2 into 5 puts "xy" first and adds three blanks.
TEST(ReadFormatted, TextFieldsArePaddedOrKeepTheRightmostCharacters) {
  std::string whole, right, padded;
  auto in = LineReader::FromText("case", "NAME.DAT\nabcdefgh\nxy\n");
  ReadFormatted(in, Format::Parse("(A)"), std::vector<Target>{TextTarget{&whole, 14}});
  ReadFormatted(in, Format::Parse("(A8)"), std::vector<Target>{TextTarget{&right, 3}});
  ReadFormatted(in, Format::Parse("(A2)"), std::vector<Target>{TextTarget{&padded, 5}});
  EXPECT_EQ(whole, "NAME.DAT      ");
  EXPECT_EQ(right, "fgh");
  EXPECT_EQ(padded, "xy   ");
}

// The widths 5, 5, 10 and 40 split the line with no separators: the format text starts in column
// 21, directly after 0.010. It has 13 characters, so 27 blanks are added to fill the 40.
TEST(ReadFormatted, SeedRecordElevenSplitsIntoItsColumns) {
  int32_t npia = 0, nhead = 0;
  float dt = 0.0f;
  std::string seed_format;
  auto in = LineReader::FromText("deck.dat", " 2048    3     0.010(4(1X,E14.7))\n");
  ReadFormatted(in, Format::Parse("(2I5, F10.3, A40)"),
                std::vector<Target>{&npia, &nhead, &dt, TextTarget{&seed_format, 40}});
  EXPECT_EQ(npia, 2048);
  EXPECT_EQ(nhead, 3);
  EXPECT_EQ(dt, 0.01f);
  EXPECT_EQ(seed_format, "(4(1X,E14.7))                           ");
  // The padded text is parsed as it was read, so Format::Parse must accept blanks after the
  // closing parenthesis. The written line starts with one blank from 1X and one from
  // right-aligning 13 characters in 14 columns.
  EXPECT_EQ(WriteStatement(Format::Parse(seed_format), {1.0f}), "  0.1000000E+01\n");
}

// Reads n samples with a seed format text.
std::vector<float> ReadSamples(const std::string& format, const std::string& text, size_t n) {
  std::vector<float> samples(n, -999.0f);
  std::vector<Target> targets;
  // The targets point into samples, so the vector is given its full size first and must not be
  // resized before the read is done.
  for (float& x : samples) targets.emplace_back(&x);
  auto in = LineReader::FromText("seed", text);
  ReadFormatted(in, Format::Parse(format), targets);
  return samples;
}

// When the format is used up and targets remain, the read moves to the next line and starts again
// at the repeated group, or at the whole format if there is none. Six samples at four per line
// thus take 4 + 2, seven at five take 5 + 2, and ten at eight take 8 + 2. The last line may hold
// fewer fields than the format allows.
TEST(ReadFormatted, SeedFormatsReadTheirCountPerLineThroughReversion) {
  EXPECT_EQ(ReadSamples("(4(1X,E14.7))",
                        "  0.5000000E+00  0.2500000E+01 -0.1000000E-01  0.3000000E+00\n"
                        " -0.7000000E+00  0.1000000E+01\n",
                        6),
            (std::vector<float>{0.5f, 2.5f, -0.01f, 0.3f, -0.7f, 1.0f}));
  EXPECT_EQ(
      ReadSamples("(5E15.7)",
                  "  0.1000000E+01  0.2000000E+01  0.3000000E+01  0.4000000E+01  0.5000000E+01\n"
                  "  0.6000000E+01  0.7000000E+01\n",
                  7),
      (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
  // The value -0.300000 fills all nine columns and touches the number before it, so only the
  // column count tells the two apart.
  EXPECT_EQ(ReadSamples("(8F9.6)",
                        " 0.100000 0.200000-0.300000 0.400000 0.500000 0.600000 0.700000 0.800000\n"
                        " 0.900000 1.000000\n",
                        10),
            (std::vector<float>{0.1f, 0.2f, -0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}));
}

TEST(ReadFormatted, ShortLinesAreBlankAndSlashGoesToTheNextLine) {
  EXPECT_EQ(ReadSamples("(3F5.1)", "  1.0  2.0\n", 3), (std::vector<float>{1, 2, 0}));
  // The slash drops the 9.9 left on the first line. On the second, 2X skips two columns and F5.1
  // takes columns 3 to 7, "  2.0".
  EXPECT_EQ(ReadSamples("(F5.1, /, 2X, F5.1)", "  1.0  9.9\n    2.0\n", 2),
            (std::vector<float>{1, 2}));
  // The count in 2/ moves two lines on, so the 2 is passed over. The digits have no point, hence 1
  // and 3 read as 0.1 and 0.3.
  EXPECT_EQ(ReadSamples("(F5.1, 2/, F5.1)", "1\n2\n3\n", 2), (std::vector<float>{0.1f, 0.3f}));
}

TEST(ReadFormatted, EachStatementBeginsANewLine) {
  auto in = LineReader::FromText("freq.dat", "     0.020  rest ignored\n     0.050\n");
  static const Format kF103 = Format::Parse("(F10.3)");
  float first = 0.0f, second = 0.0f;
  ReadFormatted(in, kF103, std::vector<Target>{&first});
  ReadFormatted(in, kF103, std::vector<Target>{&second});
  EXPECT_EQ(first, 0.02f);
  EXPECT_EQ(second, 0.05f);
  EXPECT_EQ(in.line_number(), 2);
}

TEST(ReadFormatted, FailuresNameTheFileTheLineAndTheContext) {
  static const Format kF103 = Format::Parse("(F10.3)");
  float x = 0.0f;
  int32_t n = 0;
  auto deck = LineReader::FromText("deck.dat", "1.0\n2.0\nx.5\n");
  // The first two reads succeed and only the third throws, which shows that the reported line is
  // the one being read and not the first of the loop.
  EXPECT_EQ(FailureOf([&] {
              for (int k = 0; k < 3; ++k) {
                ReadFormatted(deck, kF103, std::vector<Target>{&x}, "deck record 3");
              }
            }),
            "unreadable number 'x.5' in line 3 of deck.dat (deck record 3)");
  auto seed = LineReader::FromText("seed.dat", "1 2\n3 4\n");
  // Two fields per line for five targets need three lines. Reversion asks for the third, and the
  // message names the last line that was there.
  EXPECT_EQ(FailureOf([&] {
              ReadFormatted(seed, Format::Parse("(2F2.0)"), std::vector<Target>{&x, &x, &x, &x, &x},
                            "seed samples");
            }),
            "end of file after line 2 of seed.dat (seed samples)");
  auto empty = LineReader::FromText("empty.dat", "");
  EXPECT_EQ(FailureOf([&] { ReadFormatted(empty, kF103, std::vector<Target>{&x}); }),
            "end of file in empty.dat, which is empty");
  // The three reads share one reader. A failed read has already taken its line, so the next one
  // goes on to the line after it and the numbers run 1, 2, 3. With no context given, the messages
  // end without parentheses.
  auto bad = LineReader::FromText("f", "1.5\n1.2.3\n1E50\n");
  EXPECT_EQ(FailureOf([&] { ReadFormatted(bad, Format::Parse("(I5)"), std::vector<Target>{&n}); }),
            "unreadable integer '1.5' in line 1 of f");
  EXPECT_EQ(FailureOf([&] { ReadFormatted(bad, kF103, std::vector<Target>{&x}); }),
            "unreadable number '1.2.3' in line 2 of f");
  EXPECT_EQ(FailureOf([&] { ReadFormatted(bad, kF103, std::vector<Target>{&x}); }),
            "number '1E50' out of range in line 3 of f");
}

// Whether a format suits its targets is found during the read, after a line has been taken; that
// is why each refusal here reports the next line number.
TEST(ReadFormatted, FormatsThatCannotReadTheTargetsAreRefused) {
  float x = 0.0f;
  int32_t n = 0;
  auto in = LineReader::FromText("seed.dat", "1\n2\n3\n4\n");
  EXPECT_EQ(FailureOf([&] { ReadFormatted(in, Format::Parse("(5I5)"), std::vector<Target>{&x}); }),
            "format '(5I5)' has I5 for a real variable in line 1 of seed.dat");
  EXPECT_EQ(FailureOf([&] { ReadFormatted(in, Format::Parse("(F5.1)"), std::vector<Target>{&n}); }),
            "format '(F5.1)' has F5.1 for an integer variable in line 2 of seed.dat");
  EXPECT_EQ(
      FailureOf(
          [&] { ReadFormatted(in, Format::Parse(R"(("x", F5.1))"), std::vector<Target>{&x}); }),
      R"(format '("x", F5.1)' holds literal text, which a read cannot take in line 3 of seed.dat)");
  // F5.1 fills the first target, then reversion would return to 2(2X), which can never take a
  // value. The refusal must come before another line is fetched, since the text has no fifth line
  // and the failure would become an end of file.
  EXPECT_EQ(
      FailureOf([&] {
        ReadFormatted(in, Format::Parse("(F5.1, 2(2X))"), std::vector<Target>{&x, &x});
      }),
      "format '(F5.1, 2(2X))' has no data descriptor for the variables left to read in line 4 "
      "of seed.dat");
}

}  // namespace
}  // namespace rvtmatch
