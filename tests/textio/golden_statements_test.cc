// The golden whole-statement cases: each case's format and values are
// written out here from its title line; the lines must match exactly,
// trailing blanks included.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "golden_text.h"
#include "textio/format.h"

namespace rvtmatch {
namespace {

// Case number -> the text written, each shown line without its '|' mark and
// with a line end.
std::map<int, std::string> GoldenStatements() {
  std::map<int, std::string> cases;
  // Points at the text of the case being read. Elements of a std::map stay in place when others
  // are added, so the pointer remains valid.
  std::string* current = nullptr;
  for (const std::string& line : testing::GoldenLines("statements.txt")) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("=== ", 0) == 0) {
      // The number is read up to the first character that is not a digit, so the rest of the title
      // is ignored. The entry exists from here on, even if no lines follow.
      current = &cases[std::stoi(line.substr(4))];
      continue;
    }
    EXPECT_NE(current, nullptr) << line;
    EXPECT_EQ(line.back(), '|') << line;
    // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned, so
    // lines ahead of the first title need this guard.
    if (current != nullptr) *current += line.substr(0, line.size() - 1) + "\n";
  }
  return cases;
}

// Resizing pads with blanks but also cuts a longer text. The title below has 22 characters and
// gains 58 blanks.
std::string Padded(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

struct StatementCase {
  int number;
  const char* format;
  std::vector<Value> values;
};

TEST(GoldenStatements, EveryCaseIsWrittenLineForLine) {
  // Case 6 passes a view of this string, which does not own the characters, so the string has to
  // outlive the writing below.
  const std::string title = Padded("SCENARIO M6.5 AT 20 KM", 80);
  // Several cases give more or fewer values than the format has descriptors: case 1 has eight for
  // six, case 3 none for one, and case 4 lacks the A1 value that case 5 supplies.
  const std::vector<StatementCase> table = {
      {1, "(6E12.5)", {0.5f, -1.25f, 0.003f, 1234.5f, -0.0001f, 7.0f, 8.0f, -9.5f}},
      {2,
       R"((/, /, 13X, "NPT = ", I5, "  ,  DT = ", F10.4, " SEC.  AND  AMAX = ", F10.4, " G"))",
       {4096, 0.01f, 0.3f}},
      {3, R"(("NPT = ", I5))", {}},
      {4,
       "(7X, I3, F10.4, 5E15.4, F10.4, 5X, A1)",
       {1, 0.1f, 1e-2f, 0.2f, 30.5f, 0.25f, 1.0f, 10.0f}},
      {5,
       "(7X, I3, F10.4, 5E15.4, F10.4, 5X, A1)",
       {1, 0.1f, 1e-2f, 0.2f, 30.5f, 0.25f, 1.0f, 10.0f, std::string_view("*")}},
      {6, R"(("1", /, /, 5X, "*** ", A80))", {std::string_view(title)}},
      {7, R"((/, /, 16X, 55("-"), /, /, 16X, "SOIL ", 5F10.3))", {2.0f, 300.0f, 5.0f, 30.0f, 0.0f}},
      {8,
       "(5X, I4, 1X, 2(2F10.4, 2F10.3))",
       {0, 0.31f, 0.071f, 12.5f, 8.25f, 25.3f, 6.1f, 3.3f, 1.2f}},
      {9, R"((/, /, 5X, "*** VMAX / AMAX = ", F10.4, " CM/SEC/G"))", {95.5f}},
      {10, R"((2(F6.2, 1X), "|"))", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}},
      {11, "(I2, 3(F5.1))", {1, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}},
      {12, R"((/, /, /, 5X, "***   E N D   O F   P R O G R A M   ***", /, /, /, /))", {}},
  };
  const auto golden = GoldenStatements();
  // Equal sizes, together with the look-up of each number below, prove that both sides hold the
  // same cases.
  ASSERT_EQ(golden.size(), table.size()) << "a golden case has no entry in the table";
  for (const StatementCase& c : table) {
    ASSERT_TRUE(golden.count(c.number)) << "case " << c.number;
    const Format format = Format::Parse(c.format);
    EXPECT_EQ(WriteStatement(format, c.values), golden.at(c.number)) << "case " << c.number;
  }
}

}  // namespace
}  // namespace rvtmatch
