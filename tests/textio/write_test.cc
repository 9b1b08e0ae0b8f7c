// Write statements and single fields beyond the golden tables: the edge
// cases of the layout rules, how a statement ends, reversion, and the
// refusal of values a descriptor cannot write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/error.h"
#include "textio/format.h"

namespace rvtmatch {
namespace {

// The C++ type of each value decides which descriptors can take it: 1 is an integer and 1.0f a
// real, with no conversion between them.
std::string Write(const std::string& format, std::initializer_list<Value> values) {
  return WriteStatement(Format::Parse(format), values);
}

struct FieldCase {
  char kind;
  float value;
  int32_t w;
  int32_t d;
  const char* expected;
};

// Every kind other than 'F' is sent to FormatE, so a row of a new kind needs its own branch here.
std::string Field(const FieldCase& c) {
  return c.kind == 'F' ? FormatF(c.value, c.w, c.d) : FormatE(c.value, c.w, c.d);
}

// A field that does not fit first gives up the zero before the point, then turns to asterisks:
// -0.25 in E with one decimal needs seven columns even as "-.2E+00", so six fail. The values on a
// tie, such as 0.25 and 2.5, are exact in binary and go to the even digit. Infinity is spelled out
// if it fits; with a minus sign it needs nine columns, so eight give the short form.
TEST(WriteFields, NumberFieldsFollowTheLayoutRules) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<FieldCase> table = {
      {'F', 100000.0f, 10, 4, "**********"},
      {'F', -0.5f, 10, 4, "   -0.5000"},
      {'F', 0.5f, 10, 4, "    0.5000"},
      {'F', 0.5f, 4, 3, ".500"},   // no room for the zero
      {'F', -0.25f, 3, 1, "-.2"},  // sign kept, zero dropped; a tie goes to even
      {'F', 0.25f, 3, 1, "0.2"},
      {'F', 2.5f, 5, 0, "   2."},  // no decimals: the point still written
      {'F', -12.5f, 5, 0, " -12."},
      {'F', 0.4f, 2, 0, "0."},  // the only digit is never dropped
      {'F', 0.4f, 1, 0, "*"},
      {'F', -0.4f, 2, 0, "**"},
      {'F', -0.0f, 8, 3, "  -0.000"},  // the sign of zero is shown
      {'F', 1.0f, 3, 3, "***"},        // the decimals alone do not fit
      {'E', 0.0f, 15, 7, "  0.0000000E+00"},
      {'E', -1.0f, 15, 7, " -0.1000000E+01"},
      {'E', 12.345f, 11, 5, "0.12345E+02"},
      {'E', -1.25f, 12, 5, "-0.12500E+01"},  // fills all twelve columns
      {'E', -0.5f, 7, 1, "-.5E+00"},
      {'E', -0.25f, 6, 1, "******"},
      {'E', 0.25f, 5, 1, "*****"},
      {'E', 0.99996f, 10, 3, " 0.100E+01"},  // rounding carries into the exponent
      {'E', -0.0f, 12, 5, "-0.00000E+00"},
      {'E', 1.5e-40f, 9, 2, " 0.15E-39"},  // subnormal
      {'F', inf, 10, 4, "  Infinity"},
      {'F', -inf, 8, 1, "    -Inf"},
      {'F', inf, 2, 1, "**"},
      {'E', std::nanf(""), 12, 5, "         NaN"},
  };
  for (const FieldCase& c : table) {
    EXPECT_EQ(Field(c), c.expected) << c.kind << c.w << "." << c.d << " of " << c.value;
  }
}

// The sign takes a column, so -99 fills three and -100 overflows them. The smallest int32_t has no
// positive counterpart in its type, and its text fills all eleven columns.
TEST(WriteFields, IntegerFieldsAreRightAlignedOrAsterisks) {
  EXPECT_EQ(FormatI(100, 2), "**");
  EXPECT_EQ(FormatI(-99, 3), "-99");
  EXPECT_EQ(FormatI(-100, 3), "***");
  EXPECT_EQ(FormatI(std::numeric_limits<int32_t>::min(), 11), "-2147483648");
}

// A write that is too narrow keeps the first characters, where a formatted read into a short
// target keeps the last. A bare A writes the text at its own length, outer blanks included.
TEST(WriteFields, TextFieldsAreCutOrRightAligned) {
  EXPECT_EQ(Write("(A3, A5, A)", {std::string_view("abcdef"), std::string_view("xy"),
                                  std::string_view(" whole ")}),
            "abc   xy whole \n");
}

// A value too wide for its field gives asterisks, but a width or decimal count that no value could
// use throws. Zero decimals are allowed for F and refused for E.
TEST(WriteFields, ImpossibleFieldsAreRefused) {
  EXPECT_THROW(FormatE(1.0f, 10, 0), Failure);
  EXPECT_THROW(FormatF(1.0f, 0, 0), Failure);
  EXPECT_THROW(FormatF(1.0f, 5, -1), Failure);
  EXPECT_THROW(FormatI(1, -3), Failure);
}

// Literal text is written until a data descriptor finds no value. In the second case the statement
// stops at the second F5.1, so neither the 3X before it nor the " G" after it leaves a trace.
TEST(WriteStatement, EndsAtADataDescriptorWithNoValueLeft) {
  EXPECT_EQ(Write(R"(("NPT = ", I5))", {}), "NPT = \n");
  EXPECT_EQ(Write(R"((F5.1, " CM/SEC/G", 3X, F5.1, " G"))", {1.0f}), "  1.0 CM/SEC/G\n");
}

// X only moves the position, and the blanks appear once something is written beyond them. A slash
// or the end of the statement drops them, while an empty text counts as written and brings them
// out.
TEST(WriteStatement, SkippedColumnsAppearOnlyBeforeWrittenText) {
  EXPECT_EQ(Write("(I2, 5X, A1)", {1}), " 1\n");
  EXPECT_EQ(Write("(I2, 5X)", {1}), " 1\n");
  EXPECT_EQ(Write(R"((I2, 5X, "|"))", {1}), " 1     |\n");
  EXPECT_EQ(Write(R"((I2, 3X, /, 2X, "a"))", {1}), " 1\n  a\n");
  EXPECT_EQ(Write("(I2, 2X, A)", {1, std::string_view()}), " 1  \n");  // an empty text is written
}

TEST(WriteStatement, SlashesLeaveEmptyLinesAndDollarKeepsTheLineOpen) {
  EXPECT_EQ(Write(R"((/, /, 1X, "INPUT  DATA FILE NAME = ", $))", {}),
            "\n\n INPUT  DATA FILE NAME = ");
  // Each of the three slashes ends a line and the end of the statement ends one more, hence four
  // newlines.
  EXPECT_EQ(Write(R"(("a", /, /, /))", {}), "a\n\n\n\n");
  EXPECT_EQ(Write("(I1, $)", {5}), "5");
}

TEST(WriteStatement, ReversionRestartsAtTheLastTopLevelGroupWithItsCount) {
  EXPECT_EQ(Write("(6E12.5)", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}),
            " 0.10000E+01 0.20000E+01 0.30000E+01 0.40000E+01 0.50000E+01 0.60000E+01\n"
            " 0.70000E+01\n");
  // Only the last top-level group, (I3), is repeated together with what follows it; the "T" and
  // the 2(I2) are written once.
  EXPECT_EQ(Write(R"(("T", 2(I2), "/", (I3), ";"))", {1, 2, 3, 4, 5}), "T 1 2/  3;\n  4;\n  5;\n");
  // The group comes back with its count of 2, so the second line takes 4 and 5. The third ends
  // after 6, at the next I1, and so has no full stop.
  EXPECT_EQ(Write(R"((I1, 2(1X, I1, "+"), "."))", {1, 2, 3, 4, 5, 6}), "1 2+ 3+.\n 4+ 5+.\n 6+\n");
}

TEST(WriteStatement, SixteenThousandValuesMakeFullLinesAndARemainder) {
  std::vector<Value> values;
  for (int k = 0; k < 16384; ++k) values.emplace_back(static_cast<float>(k) * 0.001f - 8.0f);
  static const Format kRow = Format::Parse("(6E12.5)");
  const std::string text = WriteStatement(kRow, values);
  // 16384 values at six per line give 2730 full lines and four values over, so one more newline.
  // Each value fills twelve columns exactly.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16384 / 6 + 1);
  EXPECT_EQ(text.size(), 16384u * 12 + 16384 / 6 + 1);
  // The search starts before the final newline, so it finds the one that precedes the last line.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            " 0.83800E+01 0.83810E+01 0.83820E+01 0.83830E+01\n");
}

TEST(WriteStatement, ValuesThatNoDescriptorCanTakeAreRefused) {
  try {
    Write("(I5)", {1.5f});
    ADD_FAILURE() << "accepted";
  } catch (const Failure& failure) {
    // Values are counted from 1 in the message.
    EXPECT_STREQ(failure.what(),
                 "value 1 of a write is a real, which I5 of format '(I5)' cannot write");
  }
  EXPECT_THROW(Write("(F5.1)", {1}), Failure);
  EXPECT_THROW(Write("(A5)", {1.0f}), Failure);
  EXPECT_THROW(Write(R"(("abc"))", {1}), Failure);
  try {
    // The I5 takes the 1, and repeating 2("x") would never use up the 2, so this must be refused
    // or the write could not end.
    Write(R"((I5, 2("x")))", {1, 2});  // the reversion part has nothing to take the 2
    ADD_FAILURE() << "accepted";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(),
                 R"(format '(I5, 2("x"))' has no data descriptor for the values left to write)");
  }
}

}  // namespace
}  // namespace rvtmatch
