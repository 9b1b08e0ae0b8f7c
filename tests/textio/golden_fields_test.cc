// Every row of the golden table of output fields, written both as a single
// field and through a parsed one-descriptor format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "golden_text.h"
#include "textio/format.h"

namespace rvtmatch {
namespace {

struct Descriptor {
  char kind;
  int32_t w;
  int32_t d;
};

// Splits a descriptor such as E12.5 into E, 12 and 5. The first number's end pointer tells whether
// a point follows; for I5 it does not, and d stays 0.
Descriptor ParseDescriptor(const std::string& text) {
  Descriptor desc{text[0], 0, 0};
  char* end = nullptr;
  desc.w = static_cast<int32_t>(std::strtol(text.c_str() + 1, &end, 10));
  if (*end == '.') desc.d = static_cast<int32_t>(std::strtol(end + 1, nullptr, 10));
  return desc;
}

TEST(OutputFields, EveryGoldenRowIsReproducedExactly) {
  int rows = 0;
  for (const std::string& line : testing::GoldenLines("output_fields.tsv")) {
    if (line.empty() || line[0] == '#') continue;
    const auto cols = testing::SplitTabs(line);
    ASSERT_EQ(cols.size(), 3u) << line;
    // The marks keep leading and trailing blanks visible in the table: "|  7|" has five
    // characters, and the three after the first give "  7".
    const std::string expected = cols[2].substr(1, cols[2].size() - 2);  // between the | marks
    const Descriptor desc = ParseDescriptor(cols[0]);
    std::string single;
    Value value;
    if (desc.kind == 'I') {
      const auto n = static_cast<int32_t>(std::strtol(cols[1].c_str(), nullptr, 10));
      single = FormatI(n, desc.w);
      value = n;
    } else {
      const float x = std::strtof(cols[1].c_str(), nullptr);
      single = desc.kind == 'F' ? FormatF(x, desc.w, desc.d) : FormatE(x, desc.w, desc.d);
      value = x;
    }
    EXPECT_EQ(single, expected) << cols[0] << " of " << cols[1];
    const Format format = Format::Parse("(" + cols[0] + ")");
    EXPECT_EQ(WriteStatement(format, {value}), expected + "\n") << cols[0] << " of " << cols[1];
    ++rows;
  }
  // A table holding only comments would otherwise pass without checking a field.
  EXPECT_GT(rows, 0) << "no rows in output_fields.tsv";
}

}  // namespace
}  // namespace rvtmatch
