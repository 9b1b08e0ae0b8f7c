#include "textio/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace rvtmatch {
namespace {

TEST(PrintableText, ReplacesControlsAndWhatIsNotUtf8ByteForByteAndKeepsTheRest) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"M6.5 AT 25 KM", "M6.5 AT 25 KM"},
      {"A\tB", "A B"},
      {"A\x01"
       "B\x1b[2J\x7f",
       "A?B?[2J?"},
      {std::string("NUL\0NUL", 7), "NUL?NUL"},
      {"CR\r\nLF", "CR??LF"},
      {"R\xc3\xa9SEAU \xe2\x82\xac \xf0\x9f\x8c\x8b",
       "R\xc3\xa9SEAU \xe2\x82\xac \xf0\x9f\x8c\x8b"},
      {"C1 \xc2\x85 \xc2\x9f \xc2\xa0", "C1 ?? ?? \xc2\xa0"},  // U+00A0 is text
      {"stray \x80 \xbf \xff \xfe", "stray ? ? ? ?"},
      {"overlong \xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf", "overlong ?? ??? ????"},
      {"surrogate \xed\xa0\x80", "surrogate ???"},
      {"beyond \xf4\x90\x80\x80 \xf5\x80", "beyond ???? ??"},
      {"non-characters \xef\xbf\xbe\xef\xbf\xbf \xef\xbf\xbd",
       "non-characters ?????? \xef\xbf\xbd"},
      {"cut at the end \xe2\x82", "cut at the end ??"},
      {"cut inside \xe2\x82"
       "A",
       "cut inside ??A"},
  };
  for (const auto& c : cases) {
    const std::string out = PrintableText(c.in);
    EXPECT_EQ(out, c.out) << c.in;
    // A two-byte control such as \xc2\x85 must give two marks; a single mark per character would
    // shift what follows.
    EXPECT_EQ(out.size(), c.in.size()) << "columns moved: " << c.in;
  }
}

TEST(ConsoleText, WritesControlsAndWhatIsNotUtf8AsHexAndKeepsTheRest) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"unknown option '--x'", "unknown option '--x'"},
      {"'\x1b[2J\x1b]0;owned\x07'", "'\\x1B[2J\\x1B]0;owned\\x07'"},
      {"two\nlines\r\tand a tab", "two\\x0Alines\\x0D\\x09and a tab"},
      {std::string("NUL\0\x7f", 5), "NUL\\x00\\x7F"},
      {"R\xc3\xa9SEAU \xe2\x82\xac", "R\xc3\xa9SEAU \xe2\x82\xac"},
      {"C1 CSI \xc2\x9b stray \x9b", "C1 CSI \\xC2\\x9B stray \\x9B"},
      {"cut \xe2\x82", "cut \\xE2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConsoleText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace rvtmatch
