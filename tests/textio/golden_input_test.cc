// The golden input cases: free-format reads of five reals and six integers
// (preset to -999 so that null values show) and F10.3 field reads. Reals
// are compared bit for bit, so the sign of zero counts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "golden_text.h"
#include "textio/format.h"
#include "textio/lines.h"

namespace rvtmatch {
namespace {

// Tabs separate the table's columns, so a tab inside an input is spelled as backslash and t. Each
// search restarts at the front, and it ends because the inserted tab contains no backslash.
std::string Unescaped(std::string text) {
  for (size_t k; (k = text.find("\\t")) != std::string::npos;) text.replace(k, 2, 1, '\t');
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The count is asserted first because the loop indexes the words by the position of the values.
// The bit patterns tell -0 from 0, which compare equal as floats.
void CheckReals(const std::vector<float>& got, const std::string& expected,
                const std::string& input) {
  const auto words = Words(expected);
  ASSERT_EQ(words.size(), got.size()) << input;
  for (size_t k = 0; k < got.size(); ++k) {
    const float want = std::strtof(words[k].c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(want))
        << "'" << input << "' value " << k + 1 << ": got " << got[k] << ", want " << words[k];
  }
}

// The targets point into the vector, so it must keep its size until the read is over. An element
// the read leaves alone is compared as -999.
void CheckListReal5(const std::string& input, const std::string& expected) {
  std::vector<float> x(5, -999.0f);
  auto in = LineReader::FromText("case", input + "\n");
  ReadList(in, std::vector<ListTarget>{&x[0], &x[1], &x[2], &x[3], &x[4]});
  CheckReals(x, expected, input);
}

// Follows the same scheme as the reals, but whole vectors are compared since integers have no
// signed zero.
void CheckListInt6(const std::string& input, const std::string& expected) {
  std::vector<int32_t> n(6, -999);
  auto in = LineReader::FromText("case", input + "\n");
  ReadList(in, std::vector<ListTarget>{&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]});
  std::vector<int32_t> want;
  for (const auto& word : Words(expected)) want.push_back(std::stoi(word));
  EXPECT_EQ(n, want) << input;
}

void CheckF103(const std::string& shown, const std::string& expected) {
  const std::string field = shown.substr(1, shown.size() - 2);  // between the | marks
  float x = -999.0f;
  // Static, so the format is parsed once and not for every row.
  static const Format kF103 = Format::Parse("(F10.3)");
  auto in = LineReader::FromText("case", field + "\n");
  ReadFormatted(in, kF103, std::vector<Target>{&x});
  // The braces make a one-element vector, so the expected column must hold exactly one word.
  CheckReals({x}, expected, field);
}

TEST(GoldenInput, EveryCaseReadsAsTheReferenceRuntimeRead) {
  int rows = 0;
  for (const std::string& line : testing::GoldenLines("input_cases.tsv")) {
    if (line.empty() || line[0] == '#') continue;
    const auto cols = testing::SplitTabs(line);
    // SplitTabs yields no field after a final tab, so a row whose last column is empty has two
    // fields and stops the test here.
    ASSERT_EQ(cols.size(), 3u) << line;
    const std::string input = Unescaped(cols[1]);
    if (cols[0] == "list-real5") {
      CheckListReal5(input, cols[2]);
    } else if (cols[0] == "list-int6") {
      CheckListInt6(input, cols[2]);
    } else if (cols[0] == "F10.3") {
      CheckF103(input, cols[2]);
    } else {
      // An unknown kind is reported instead of skipped, so a misspelt row cannot drop out
      // unnoticed.
      ADD_FAILURE() << "unknown case kind " << cols[0];
    }
    ++rows;
  }
  EXPECT_GT(rows, 0) << "no rows in input_cases.tsv";
}

}  // namespace
}  // namespace rvtmatch
