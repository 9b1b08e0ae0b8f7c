// Titles and names from the inputs reach the report, the data files, the
// plot and the summary: control characters, NUL bytes and bytes that are
// not UTF-8 are replaced there, column for column, and the SVG stays
// well-formed XML.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "output/xml_check.h"
#include "run_helpers.h"

namespace rvtmatch::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// True when text is UTF-8 and holds only characters XML 1.0 allows
// (tab, line ends, U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF);
// decoded here on its own, independently of the program.
bool XmlText(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > text.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0xFFu >> (n + 1));
    for (int k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b >> 6) != 2) return false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n]) return false;  // overlong
    const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    if (!allowed) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

TEST(Titles, ControlCharactersAndBadBytesAreReplacedInEveryOutput) {
  ScratchDir dir("titles");
  const std::string title1 =
      std::string("SCENARIO \x01\x1b[31m NUL") + '\0' + " BAD\xff C1\xc2\x85 R\xc3\xa9SEAU";
  const std::string shown = "SCENARIO ??[31m NUL? BAD? C1?? R\xc3\xa9SEAU";
  WriteFile(dir.path() / "deck.dat",
            title1 +
                "\nT1 \x07tail\xfe\n100.0 2.7 18.0 10.0 3.5\n150.0 1.0 0.6 "
                "6.0\n5.0 15.0 4 0.03\n0 0 0 0 0 3\n");
  WriteFile(dir.path() / "freq.dat", kFourFrequencies);
  const RunResult r =
      RunProgram(dir.path(), {"--plot", "--summary", "deck.dat", "report.txt", "freq.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = ReadFile(dir.path() / "report.txt");
  EXPECT_THAT(report, HasSubstr("\n     *** " + shown + std::string(80 - shown.size(), ' ')));
  EXPECT_THAT(report, HasSubstr("*** COMMON OUTPUT FILE NAME : T1 ?tail?"));
  EXPECT_THAT(ReadFile(dir.path() / "T1.R00"), HasSubstr(shown));
  EXPECT_THAT(r.out, HasSubstr("Summary of the run: " + shown + "\n"));
  for (const char* name : {"report.txt", "T1.R00", "T1.svg"}) {
    const std::string text = ReadFile(dir.path() / name);
    EXPECT_TRUE(XmlText(text)) << name;
    EXPECT_THAT(text, Not(HasSubstr(std::string(1, '\0')))) << name;
  }
  const std::string svg = ReadFile(dir.path() / "T1.svg");
  XmlReader reader;
  EXPECT_TRUE(reader.Parse(svg).has_value()) << reader.error();
  EXPECT_THAT(svg, HasSubstr(shown));
}

}  // namespace
}  // namespace rvtmatch::testing
