/*
 * Checks the committed seed files against the records they come from, and the converter against
 * both. The seed file tests walk the whole catalogue and read the samples with small helpers of
 * their own, so an error in the converter's parsing or number formatting is not repeated in the
 * expected values. One test then regenerates each file and compares it with the committed text.
 * The remaining tests feed edited or tiny records to the parser and the checks, or write into a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "common/error.h"
#include "convert.h"
#include "header.h"
#include "record.h"

namespace rvtmatch::seedconv {
namespace {

const std::string kSeedsDir = std::string(RVTMATCH_SOURCE_DIR) + "/data/seeds";
const std::string kRecordsDir = std::string(RVTMATCH_RECORDS_DIR);

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // ASSERT_TRUE would not compile in a function that returns a value. After a failed open the test
  // is marked as failed and goes on with empty text.
  EXPECT_TRUE(in) << "cannot open " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the '\n' and yields no extra empty line for a final one, so the number of
  // entries is the number of lines in the file.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string RecordPath(const SeedCell& cell) {
  return kRecordsDir + "/" + std::string(cell.cell) + ".txt";
}

std::string SeedPath(const SeedCell& cell) { return kSeedsDir + "/" + SeedFileName(cell); }

// The record's samples as written there (eight significant digits), read
// here independently of the converter.
std::vector<std::string> RecordSampleTexts(const SeedCell& cell) {
  std::vector<std::string> samples;
  for (const std::string& line : Lines(ReadText(RecordPath(cell)))) {
    if (!line.empty() && line[0] != '#') samples.push_back(line);
  }
  return samples;
}

// Splits the sample lines of a seed file into 15-column fields, checking the
// layout of a write with "(5E15.7)": five full fields per line, the last line
// holding the remainder, every field 0.dddddddE+xx right-aligned.
std::vector<std::string> SampleFields(const std::vector<std::string>& lines, const SeedCell& cell) {
  // A positive value such as 0.1234568E-02 takes 13 columns and gets two blanks in front; a
  // negative one gets one.
  static const std::regex kField(R"( *-?0\.[0-9]{7}E[+-][0-9]{2})");
  std::vector<std::string> fields;
  for (size_t i = kHeaderLines; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool last = i + 1 == lines.size();
    const size_t remainder = static_cast<size_t>(cell.NPIA % 5);
    // With NPIA = 3436 the remainder is 1, so the last line is 15 columns wide and the others 75.
    // When NPIA is a multiple of 5 the last line is full as well, hence the test for a zero
    // remainder.
    const size_t width = last && remainder != 0 ? remainder * 15 : 75;
    EXPECT_EQ(line.size(), width) << cell.cell << " line " << i + 1;
    // A tail shorter than 15 columns is not taken as a field; the width check above has already
    // reported it.
    for (size_t col = 0; col + 15 <= line.size(); col += 15) {
      fields.push_back(line.substr(col, 15));
      EXPECT_TRUE(std::regex_match(fields.back(), kField))
          << cell.cell << " line " << i + 1 << " field \"" << fields.back() << "\"";
    }
  }
  return fields;
}

TEST(SeedFiles, HaveTenHeaderLinesOfAtMostEightyColumnsNamingTheFileAndItsSampling) {
  for (const SeedCell& cell : SeedCells()) {
    const std::vector<std::string> lines = Lines(ReadText(SeedPath(cell)));
    // Has to be an ASSERT: the indexing below would run past the end of a file that is too short.
    ASSERT_GT(lines.size(), static_cast<size_t>(kHeaderLines)) << cell.cell;
    for (int32_t i = 0; i < kHeaderLines; ++i) {
      EXPECT_LE(lines[i].size(), static_cast<size_t>(kHeaderWidth)) << cell.cell << " " << i + 1;
      // An exponent at the end of a line is the mark of a sample line, so this catches a header
      // with too few lines, where samples have moved up into the first ten.
      EXPECT_FALSE(std::regex_search(lines[i], std::regex(R"(E[+-][0-9]{2}$)")))
          << cell.cell << " header line " << i + 1 << " looks like samples";
    }
    EXPECT_TRUE(lines[0].starts_with(SeedFileName(cell) + ": ")) << lines[0];
    // The ';' closes the number, so that 3436 is not found inside a longer count such as 34360.
    EXPECT_NE(lines[7].find("DT = 0.005 s, NPTS = " + std::to_string(cell.NPIA) + ";"),
              std::string::npos)
        << lines[7];
  }
}

TEST(SeedFiles, HoldExactlyTheCellsNumberOfSamplesFivePerLineInE15Point7) {
  for (const SeedCell& cell : SeedCells()) {
    const std::vector<std::string> lines = Lines(ReadText(SeedPath(cell)));
    // Adding 4 before the division rounds up: 3436 samples need 3440 / 5 = 688 lines, 698 with the
    // header.
    EXPECT_EQ(lines.size(), static_cast<size_t>(kHeaderLines + (cell.NPIA + 4) / 5)) << cell.cell;
    EXPECT_EQ(SampleFields(lines, cell).size(), static_cast<size_t>(cell.NPIA)) << cell.cell;
  }
}

// A printed sample is the record's eight-digit value read into single
// precision and printed to seven digits: it may differ from the record by
// half a unit of the seventh printed digit plus the float rounding of the
// record value (half an ulp, 2^-24 relative). A truncating or mis-scaled
// writer exceeds this for about half of all samples.
double PrintedTolerance(const std::string& field, double record_value) {
  // The exponent belongs to the form 0.ddddddd, so the seventh digit is worth 10^(exponent - 7).
  // For 0.1234568E-02 that is 1E-09, and half of it, 5E-10, is allowed before the float term is
  // added.
  const int exponent = std::atoi(field.c_str() + field.find('E') + 1);
  return 0.5 * std::pow(10.0, exponent - 7) + std::abs(record_value) * std::ldexp(1.0, -24);
}

TEST(SeedFiles, PrintTheRecordedSamplesToSevenSignificantDigits) {
  for (const SeedCell& cell : SeedCells()) {
    const std::vector<std::string> recorded_texts = RecordSampleTexts(cell);
    const std::vector<std::string> fields = SampleFields(Lines(ReadText(SeedPath(cell))), cell);
    ASSERT_EQ(fields.size(), recorded_texts.size()) << cell.cell;
    int32_t mismatches = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      // Read as double, so the float rounding of the sample shows up in the difference, where the
      // tolerance accounts for it.
      const double recorded = std::strtod(recorded_texts[i].c_str(), nullptr);
      const double printed = std::strtod(fields[i].c_str(), nullptr);
      if (std::abs(printed - recorded) > PrintedTolerance(fields[i], recorded)) {
        // All mismatches are counted but only the first three are printed, so a broken writer does
        // not flood the log with thousands of lines.
        if (++mismatches <= 3) {
          ADD_FAILURE() << cell.cell << " sample " << i + 1 << ": printed " << fields[i]
                        << ", recorded " << recorded_texts[i];
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << cell.cell;
  }
}

// E15.7 of a single-precision value, built from the C library's correctly
// rounded seven-digit form d.ddddddE+xx: 0.ddddddd with the exponent one up.
std::string ReferenceE15Point7(float value) {
  // Zero needs its own case: its printed exponent is already 0, and moving it one up as below
  // would give E+01.
  if (value == 0.0f) return "  0.0000000E+00";
  char buffer[32];
  // For 0.0012345678 the buffer holds 1.234568E-03; the exponent becomes -2, the digits are joined
  // to 0.1234568E-02, and two blanks fill the field to 15. The sign is added separately, so the
  // first character is a digit.
  std::snprintf(buffer, sizeof buffer, "%.6E", static_cast<double>(std::abs(value)));
  const std::string text(buffer);
  const int exponent = std::atoi(text.c_str() + text.find('E') + 1) + 1;
  char field[32];
  std::snprintf(field, sizeof field, "%s0.%c%sE%c%02d", value < 0.0f ? "-" : "", text[0],
                text.substr(2, 6).c_str(), exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string(15 - std::strlen(field), ' ') + field;
}

// The digits are those a formatted write of the value the program reads
// (the record's sample in single precision) gives, field for field.
TEST(SeedFiles, PrintEachSampleAsAnE15Point7WriteOfItsSinglePrecisionValue) {
  for (const SeedCell& cell : SeedCells()) {
    const std::vector<std::string> recorded = RecordSampleTexts(cell);
    const std::vector<std::string> fields = SampleFields(Lines(ReadText(SeedPath(cell))), cell);
    ASSERT_EQ(fields.size(), recorded.size()) << cell.cell;
    int32_t mismatches = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      // strtof rounds the decimal text once, as ParseSample does. Going through double first could
      // round twice and differ in the last bit.
      const std::string expected = ReferenceE15Point7(std::strtof(recorded[i].c_str(), nullptr));
      // The count goes up only when the fields differ, and it keeps rising after the third message
      // because the increment comes before the comparison.
      if (fields[i] != expected && ++mismatches <= 3) {
        ADD_FAILURE() << cell.cell << " sample " << i + 1 << ": \"" << fields[i]
                      << "\", expected \"" << expected << "\"";
      }
    }
    EXPECT_EQ(mismatches, 0) << cell.cell;
  }
}

// The header's Mw and hypocentral distance place the record in its own cell:
// the band of the cell's name, near field up to 30 km inclusive.
TEST(SeedFiles, HeaderMagnitudeAndDistanceLieInTheFilesCell) {
  struct Band {
    std::string_view prefix;
    double low, high;
  };
  // Bands include their lower limit and exclude the upper one, so magnitude 4.5 belongs to M5, not
  // M4. The dash in the prefix keeps "M6-" from matching "M675-".
  const Band kBands[] = {{"M4-", 0.0, 4.5},   {"M5-", 4.5, 5.5},   {"M6-", 5.5, 6.5},
                         {"M675-", 6.5, 7.0}, {"M725-", 7.0, 7.5}, {"M75-", 7.5, 10.0}};
  for (const SeedCell& cell : SeedCells()) {
    const std::vector<std::string> lines = Lines(ReadText(SeedPath(cell)));
    std::smatch mw, hyp;
    ASSERT_TRUE(std::regex_search(lines[1], mw, std::regex(R"(, Mw ([0-9.]+)$)"))) << lines[1];
    ASSERT_TRUE(
        std::regex_search(lines[5], hyp, std::regex(R"(hypocentral (?:about )?([0-9.]+) km)")))
        << lines[5];
    const double magnitude = std::stod(mw[1].str());
    const double distance = std::stod(hyp[1].str());
    for (const Band& band : kBands) {
      if (!cell.cell.starts_with(band.prefix)) continue;
      EXPECT_GE(magnitude, band.low) << cell.cell;
      EXPECT_LT(magnitude, band.high) << cell.cell;
    }
    // Comparing the two truth values tests both directions: a near-field cell beyond 30 km fails,
    // and so does any other cell at 30 km or less.
    EXPECT_EQ(distance <= 30.0, cell.cell.ends_with("-NF")) << cell.cell << " R = " << distance;
  }
}

TEST(SeedFiles, AreWhatTheConverterMakesOfTheirRecords) {
  for (const SeedCell& cell : SeedCells()) {
    const SeedRecord record = ReadRecord(RecordPath(cell));
    EXPECT_EQ(RecordCell(record), cell.cell);
    const std::string made = SeedFileText(record, cell);
    const std::string committed = ReadText(SeedPath(cell));
    if (made == committed) continue;
    const std::vector<std::string> made_lines = Lines(made);
    const std::vector<std::string> committed_lines = Lines(committed);
    size_t i = 0;
    // Finds the first line that differs, for the message. If one text is the beginning of the
    // other, the loop stops at the end of the shorter one, which is then shown as <end>.
    while (i < made_lines.size() && i < committed_lines.size() &&
           made_lines[i] == committed_lines[i]) {
      ++i;
    }
    ADD_FAILURE() << SeedFileName(cell) << " is stale from line " << i + 1 << ": made \""
                  << (i < made_lines.size() ? made_lines[i] : "<end>") << "\", committed \""
                  << (i < committed_lines.size() ? committed_lines[i] : "<end>")
                  << "\"; regenerate with tools/seedconv/make_seeds.sh";
  }
}

// The M4-NF record with one edit applied to its text.
std::string EditedRecord(const std::string& from, const std::string& to) {
  std::string text = ReadText(kRecordsDir + "/M4-NF.txt");
  const size_t at = text.find(from);
  // If from is absent, the expectation names it and replace then throws out_of_range, so a case
  // cannot run on an unedited record.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(CheckRecord, RefusesAWrongTimeStepOrSampleCount) {
  // The newlines on both sides make the edit match a whole line, not digits within another one.
  // Should an equal sample stand earlier, that line is edited instead and the count still changes
  // by one.
  const std::string last_sample = "\n" + Lines(ReadText(kRecordsDir + "/M4-NF.txt")).back() + "\n";
  struct Case {
    std::string name, from, to, message;
  };
  // The first three cases alter what the header states and leave the samples alone; the last two
  // change the samples under a correct header. Both counts in CheckRecord are thus tested
  // separately.
  const Case kCases[] = {
      {"DT 0.01", "DT = 0.005 s;", "DT = 0.01 s;", "DT = 0.01"},
      {"DT 0.0050001", "DT = 0.005 s;", "DT = 0.0050001 s;", "DT = 0.0050001 s"},
      {"stated count", "NPTS = 3436 ", "NPTS = 3437 ", "NPTS = 3437"},
      {"one sample short", last_sample, "\n", "holds 3435 samples"},
      {"one sample more", last_sample, last_sample + "1.0E-03\n", "holds 3437 samples"},
  };
  const SeedCell& cell = FindSeedCell("M4-NF");
  for (const Case& c : kCases) {
    const SeedRecord record = ParseRecord(c.name, EditedRecord(c.from, c.to));
    try {
      CheckRecord(record, cell);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const Failure& e) {
      // The message shows which check refused the record; a Failure for some other reason does not
      // pass.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The unedited record is accepted, so the refusals above come from the edits.
  EXPECT_NO_THROW(CheckRecord(ReadRecord(kRecordsDir + "/M4-NF.txt"), cell));
}

TEST(ComposeHeader, RefusesARecordPreparedForAnotherCell) {
  const SeedRecord record = ReadRecord(kRecordsDir + "/M4-NF.txt");
  // Both cells exist in the catalogue, so the exception comes from ComposeHeader and not from a
  // failed lookup.
  EXPECT_THROW(ComposeHeader(record, FindSeedCell("M4-FF")), Failure);
}

TEST(ParseRecord, RefusesACommentAmongTheSamplesOrAnUnreadableSample) {
  EXPECT_THROW(ParseRecord("a", "# h\n1.0E-03\n# late\n2.0E-03\n"), Failure);
  EXPECT_THROW(ParseRecord("b", "# h\n1.0E-03\n2.0E-0x\n"), Failure);
  EXPECT_THROW(ParseRecord("c", "# h\n"), Failure);
  // A blank line, a '\r' before the newline and a negative value are all accepted. The float
  // literals round from the same decimal text, so exact equality holds.
  const SeedRecord record = ParseRecord("d", "# h\n\n-1.2345678E-03\r\n4.0E+00\n");
  EXPECT_EQ(record.samples, (std::vector<float>{-1.2345678E-03f, 4.0f}));
}

class ConvertRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / "seedconv_convert";
    // An aborted run may have left its output here, and ConvertRecord would then refuse to create
    // the file.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ConvertRecordTest, WritesTheCellsFileAndRefusesToOverwriteIt) {
  const std::string record = kRecordsDir + "/M5-FF.txt";
  const std::string path = ConvertRecord(record, dir_.string());
  EXPECT_EQ(std::filesystem::path(path).filename(), "M5-FF.DAT");
  const std::string first = ReadText(path);
  EXPECT_EQ(first, ReadText(kSeedsDir + "/M5-FF.DAT"));
  // The second call gets as far as creating the file and fails there. Reading the file again shows
  // that the refusal left its contents as they were.
  EXPECT_THROW(ConvertRecord(record, dir_.string()), Failure);
  EXPECT_EQ(ReadText(path), first);
}

}  // namespace
}  // namespace rvtmatch::seedconv
