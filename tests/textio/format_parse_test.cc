// Format texts: the notation accepted, and every malformed text refused
// with a message that names the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "textio/format.h"

namespace rvtmatch {
namespace {

// Parses and writes in one step; a Failure from the parser passes straight through to the test.
std::string Write(const std::string& format, std::initializer_list<Value> values) {
  return WriteStatement(Format::Parse(format), values);
}

TEST(FormatParse, BlanksOutsideLiteralsAndLetterCaseDoNotMatter) {
  const std::string plain = Write(R"((2F6.2,1X,"a  b",I3))", {1.5f, -2.25f, 7});
  // Two six-column reals, one blank, the literal with both its inner blanks, then 7 in three
  // columns.
  EXPECT_EQ(plain, "  1.50 -2.25 a  b  7\n");
  EXPECT_EQ(Write(R"( ( 2 f 6 . 2 , 1 x , "a  b" , i 3 ) )", {1.5f, -2.25f, 7}), plain);
}

TEST(FormatParse, OuterParenthesesMayBeLeftOut) {
  EXPECT_EQ(Write("6E12.5", {1.0f, 2.0f}), Write("(6E12.5)", {1.0f, 2.0f}));
  // This text ends with a parenthesis but starts with a count, so its parentheses belong to the
  // repeated group and are not the outer pair. With no values to write, the literals still come
  // out.
  EXPECT_EQ(Write(R"(2(3X, 3("-")))", {}), "   ---   ---\n");
}

TEST(FormatParse, LiteralsTakeDoubledQuotesAndEitherQuoteCharacter) {
  EXPECT_EQ(Write(R"(("say ""hi"""))", {}), "say \"hi\"\n");
  // A quote is doubled only inside a literal that uses the same character: 'it''s' gives it's,
  // while "'" holds a lone single quote as it stands.
  EXPECT_EQ(Write(R"(('it''s', "'"))", {}), "it's'\n");
}

TEST(FormatParse, RepeatCountsApplyToLiteralsGroupsDescriptorsAndSlashes) {
  EXPECT_EQ(Write(R"((3"ab", 2("-")))", {}), "ababab--\n");
  // The inner group runs in full on each pass of the outer one: I2 and two stars for 1, then the
  // same for 2.
  EXPECT_EQ(Write(R"((2(I2, 2("*"))))", {1, 2}), " 1** 2**\n");
  // Three slashes end three lines: the one holding 1 and two empty ones, so 2 lands on the fourth.
  EXPECT_EQ(Write("(I1, 3/, I1)", {1, 2}), "1\n\n\n2\n");
  EXPECT_EQ(Write(R"(("a"/"b"//"c"))", {}), "a\nb\n\nc\n");
  EXPECT_EQ(Write("(3I2)", {1, 2, 3}), " 1 2 3\n");
}

TEST(FormatParse, KeepsTheTextAndTheTrailingDollar) {
  const Format prompt = Format::Parse(R"((/, /, 1X, "INPUT  DATA FILE NAME = ", $))");
  EXPECT_EQ(prompt.text(), R"((/, /, 1X, "INPUT  DATA FILE NAME = ", $))");
  EXPECT_TRUE(prompt.ends_with_dollar());
  EXPECT_FALSE(Format::Parse("(I5)").ends_with_dollar());
}

// Reassigning the source after the copy would show up in b if the two shared their parsed
// contents; b must still write three columns while a writes five.
TEST(FormatParse, CopiesAreIndependentOfTheOriginal) {
  Format a = Format::Parse("(I3)");
  const Format b = a;
  a = Format::Parse("(I5)");
  EXPECT_EQ(WriteStatement(b, {7}), "  7\n");
  EXPECT_EQ(WriteStatement(a, {7}), "    7\n");
}

struct BadFormat {
  std::string text;
  // Only a fragment is compared, so the wording around it may change without touching the table.
  std::string fault;  // part of the message
};

TEST(FormatParse, MalformedTextsAreRefusedWithTheFaultNamed) {
  // The descriptor inside is valid and the parentheses balance, which leaves the depth of 60 as
  // the only fault.
  const std::string deep = std::string(60, '(') + "I5" + std::string(60, ')');
  // Counts are limited singly and in combination. 100001 fails by itself, whereas two nested
  // counts of 100000 are each within the limit and fail only because together they ask for
  // 10,000,000,000 items.
  const std::vector<BadFormat> table = {
      {"(8F9.6", "missing ')'"},
      {"(2(I5)", "missing ')'"},
      {"8F9.6)", "')' without a matching '('"},
      {"(I0)", "zero width in I0"},
      {"(A0)", "zero width in A0"},
      {"(F)", "missing width after F"},
      {"(I)", "missing width after I"},
      {"(F10)", "F10 needs decimals"},
      {"(F10.)", "missing decimals after F10."},
      {"(E10.0)", "E10.0 has no mantissa digit"},
      {"(I5.2)", "I5 takes no decimals"},
      {"(1000000000F9.6)", "repeat count too large (at most 100000)"},
      {"(99999999999999999999I5)", "repeat count too large"},
      {"(100001I5)", "repeat count too large"},
      {"(I200000)", "width too large"},
      {"(200000X)", "too large"},
      {"(100000(100000(I5)))", "expand the format"},
      {R"((100000(100000("x"))))", "expand the format"},
      {"(0F9.6)", "repeat count 0"},
      {"(0(I5))", "repeat count 0"},
      {R"((0"x"))", "repeat count 0"},
      {"(0X, I5)", "0X moves no column"},
      {"(X, I5)", "missing count before X"},
      {"(Q5)", "unknown descriptor 'Q5'"},
      {"(1PE12.5)", "unknown descriptor"},
      {"(5)", "count 5 not followed by a descriptor"},
      {"(I5,,I5)", "empty item before ','"},
      {"(,I5)", "empty item before ','"},
      {"(I5,)", "empty item after ','"},
      {"(I5,())", "empty parentheses"},
      {"(I5 F5.1)", "missing ',' before 'F5.1'"},
      {R"(("abc)", "closing quote"},
      {R"(("a""))", "closing quote"},
      {"($, I5)", "'$' is allowed only at the end"},
      {"(2(I5, $))", "'$' is allowed only at the end"},
      {"(I5, 2$)", "a count before '$'"},
      {"", "the format is empty"},
      {"()", "the format is empty"},
      {deep, "nested too deeply"},
  };
  for (const BadFormat& bad : table) {
    try {
      Format::Parse(bad.text);
      // Reached only when Parse returns normally. An exception of another type is not caught here
      // and fails the whole test.
      ADD_FAILURE() << "accepted: " << bad.text;
    } catch (const Failure& failure) {
      const std::string message = failure.what();
      // Searching backwards from position 0 can match only at the start, so this checks the prefix
      // with the full quoted text; the fault may then stand anywhere in the message.
      EXPECT_EQ(message.rfind("invalid format text '" + bad.text + "': ", 0), 0u) << message;
      EXPECT_NE(message.find(bad.fault), std::string::npos) << bad.text << " -> " << message;
    }
  }
}

TEST(FormatParse, MessageShowsTheTextWithoutItsPaddingBlanks) {
  try {
    // The text has a real fault as well as trailing blanks, because only a refusal quotes the
    // text.
    Format::Parse("(8F9.6                 ");
    ADD_FAILURE() << "accepted";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "invalid format text '(8F9.6': missing ')'");
  }
}

}  // namespace
}  // namespace rvtmatch
