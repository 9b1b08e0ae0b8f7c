/*
 * Checks the peak-value table and the RVT and SDF listings, against stored reference output and
 * against small lists built in memory. The reference tests are round trips: printed rows are
 * parsed into Blocks, the listing is written again from them, and the text must come out the same.
 * The layout tests go through SmallList and WriteSmall instead, where one value at a time can be
 * changed. Both routes create files with fixed names, so a ScratchDir is set up first and stays
 * alive until the files are read back.
 */
#include "output/listings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "output/pages.h"
#include "output/scratch.h"

namespace rvtmatch {
namespace {

using testing::DeckTitle;
using testing::ExpectedLines;
using testing::Field;
using testing::FindLine;
using testing::ReadLines;
using testing::ScratchDir;
using testing::Slice;
using testing::WrittenLines;

// The rule above the maxima line ends at column 105, as wide as a listing row without its flag.
const std::string kDashes98 = std::string(7, ' ') + std::string(98, '-');

// ---- Peak-value table ------------------------------------------------------

TEST(PeakTable, HeaderRowsAndNoteMatchAReferenceReport) {
  const auto expected = ExpectedLines("builtin_k6_3", "report.txt");
  const std::size_t title = FindLine(expected, "*** PEAK VALUES ***");
  const std::size_t note = FindLine(expected, "!!! NOTE");
  // A note that is not found gives an index at the end of the list; stopping here keeps the slice
  // length below from being computed from it.
  ASSERT_LT(note, expected.size());
  // The reference rows give the values back: AMAX, ARMS, PFE, PFZ, ...
  const std::string& row0 = expected[title + 8];
  const std::string& row1 = expected[title + 9];
  // The row number takes the first ten columns and eight values of ten columns follow, so value i,
  // counted from 1, starts at column 10 * i.
  auto peaks = [](const std::string& row) {
    return PEAKS{Field(row, 10, 10), Field(row, 20, 10), Field(row, 30, 10), Field(row, 40, 10),
                 Field(row, 50, 10), Field(row, 60, 10), Field(row, 70, 10), Field(row, 80, 10)};
  };
  ScratchDir scratch;
  const auto lines = WrittenLines([&](OutputFile& report) {
    WritePeakTableHeader(report);
    WritePeakTableRow(report, 0, peaks(row0));
    WritePeakTableRow(report, 1, peaks(row1));
    WriteFlagNote(report);
  });
  // The slice starts two lines above the title and ends with the note itself: with title at 10 and
  // note at 25 it takes 18 lines, 8 to 25.
  EXPECT_EQ(lines, Slice(expected, title - 2, note - title + 3));
}

TEST(PeakTable, FieldsEndInTheirColumnsAndOverflowAsAsterisks) {
  ScratchDir scratch;
  // 1000000 needs 11 characters even with three decimals. 123456.000 would just fill ten columns,
  // so the asterisks expected for it also prove that the fifth field prints more than three
  // decimals.
  const PEAKS p{-0.5f, 1.25f, 12.5f, 1000000.0f, 123456.0f, 0.0f, 3.0f, -1.0f};
  const auto lines = WrittenLines([&](OutputFile& report) { WritePeakTableRow(report, 12, p); });
  const std::string stars(10, '*');
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string("       12") + " " + "   -0.5000" + "    1.2500" + "    12.500" +
                          stars + stars + "    0.0000" + "     3.000" + "    -1.000");
}

// ---- Listings against the reference runs -----------------------------------

struct ReferenceListing {
  const char* run;
  // Selects the writer, the heading to search for and the pair of response columns to fill: RSA
  // and RSV when true, PAA and PRV when false.
  bool rvt;
  const char* data_file;
  // Printed in the headings of both the report and the data file, so it must agree with the
  // reference run.
  int32_t iteration;
  // Its sign decides the units line under TSV; a wrong sign here makes the report comparison fail.
  int32_t NTARG;
};

const ReferenceListing kReferenceListings[] = {
    {"paging", true, "PAGE.R01", 1, 1},      {"paging", false, "PAGE.S02", 2, 1},
    {"k5zero", true, "K5Z.R00", 0, 0},       {"builtin_k6_3", true, "B3.R01", 1, 1},
    {"builtin_k6_3", false, "B3.S02", 2, 1},
};

// Shared by all entries of the table. It is not parsed from the reference, so a run with another
// damping would need a field of its own.
constexpr float kReferenceDAMP = 0.05f;

// The blocks a listing reads, large enough to keep off the stack.
struct Blocks {
  FREQLIST fl;
  SPDATA sp;
  // Two entries come before the first oscillator, so rows sit at indices 2 to NFREQ - 1 and the
  // value 2 stands for an empty list.
  int32_t NFREQ = 2;
};

// The listing block of a reference report: from the page header before the
// first damping line to the two empty lines after the maxima line.
std::vector<std::string> ReferenceBlock(const ReferenceListing& ref) {
  const auto report = ExpectedLines(ref.run, "report.txt");
  const std::size_t damping =
      FindLine(report, ref.rvt ? "*** RVT SPECTRAL VALUES" : "*** SDF SPECTRAL VALUES");
  // The search starts at the damping line, so that the maxima line of an earlier listing in the
  // same report is not taken.
  const std::size_t maxima = FindLine(report, "MAX. VALUES :", damping);
  EXPECT_LT(maxima, report.size());
  // The damping line is the fifth line of its page, hence the 4. With damping at 4 and maxima at
  // 11 the length is 14, which ends two lines after the maxima.
  return Slice(report, damping - 4, maxima - damping + 7);
}

// Tells oscillator rows from headings, rules and the maxima line. Length alone is not enough,
// since the dashed rule also has 105 columns; the last digit of the row number at column 9 and the
// decimal point of the frequency at column 15 settle it.
bool IsRow(const std::string& line) {
  return line.size() >= 105 && std::isdigit(static_cast<unsigned char>(line[9])) && line[15] == '.';
}

// Rebuilds the listed values from the report rows (four printed digits read
// back and printed again give the same text).
std::unique_ptr<Blocks> BlocksFromReportRows(const std::vector<std::string>& block, bool rvt) {
  auto b = std::make_unique<Blocks>();
  for (const std::string& line : block) {
    if (!IsRow(line)) continue;
    // Row 1 goes to index 2. Taking the index from the printed number, not from a counter, keeps
    // it right across page breaks.
    const int32_t k = std::stoi(line.substr(7, 3)) + 1;  // entry j + 2, at index j + 1
    b->fl.FREQ[k] = Field(line, 10, 10);
    b->fl.FAS[k] = Field(line, 20, 15);
    (rvt ? b->fl.RSA : b->fl.PAA)[k] = Field(line, 35, 15);
    (rvt ? b->fl.RSV : b->fl.PRV)[k] = Field(line, 50, 15);
    b->fl.TSV[k] = Field(line, 65, 15);
    b->fl.SPRAT[k] = Field(line, 80, 15);
    b->sp.PERIOD[k] = Field(line, 95, 10);
    // The flag stands five blanks after the period. A line that ends before column 110 gets a null
    // character, which the listing prints as a blank.
    if (rvt) b->fl.FLAG[k] = line.size() > 110 ? line[110] : '\0';
    // Entries are counted up to the highest row seen, and a block without rows keeps the initial
    // 2.
    b->NFREQ = std::max(b->NFREQ, k + 1);
  }
  return b;
}

// Rebuilds the values from the records of a spectral values file.
std::unique_ptr<Blocks> BlocksFromFileRecords(const std::vector<std::string>& records, bool rvt) {
  auto b = std::make_unique<Blocks>();
  // The first three records are headings, so record 3 holds the first oscillator and belongs at
  // index 2. PERIOD and FLAG are not filled because the data file has no columns for them.
  for (std::size_t r = 3; r < records.size(); ++r) {
    const std::string& line = records[r];
    const int32_t k = static_cast<int32_t>(r) - 1;
    b->fl.FREQ[k] = Field(line, 0, 15);
    b->fl.FAS[k] = Field(line, 15, 15);
    (rvt ? b->fl.RSA : b->fl.PAA)[k] = Field(line, 30, 15);
    (rvt ? b->fl.RSV : b->fl.PRV)[k] = Field(line, 45, 15);
    b->fl.TSV[k] = Field(line, 60, 15);
    b->fl.SPRAT[k] = Field(line, 75, 15);
    b->NFREQ = k + 1;
  }
  return b;
}

// Writes one listing: report to report.txt, data file to data.txt.
void WriteListingFiles(const ReferenceListing& ref, const Blocks& b, const std::string& title,
                       float TSVMAX) {
  const ListingInputs in{title, kReferenceDAMP, b.NFREQ, ref.iteration, ref.NTARG, TSVMAX};
  OutputFile report = OutputFile::CreateNew("report.txt");
  OutputFile file = OutputFile::CreateNew("data.txt");
  if (ref.rvt) {
    WriteRvtListing(report, file, in, b.fl, b.sp);
  } else {
    WriteSdfListing(report, file, in, b.fl, b.sp);
  }
  EXPECT_FALSE(file.is_open()) << "the listing closes its data file";
}

TEST(Listing, ReportPagesMatchTheReferenceRuns) {
  for (const auto& ref : kReferenceListings) {
    SCOPED_TRACE(std::string(ref.run) + (ref.rvt ? " RVT" : " SDF"));
    // Every pass creates the same two file names, so each gets its own directory.
    ScratchDir scratch;
    const auto block = ReferenceBlock(ref);
    const auto b = BlocksFromReportRows(block, ref.rvt);
    // The maxima line is third from the end of the block. Its TSV column is fed back as TSVMAX,
    // because the listing prints that input there and does not compute it from the rows.
    const float TSVMAX = Field(block[block.size() - 3], 65, 15);
    WriteListingFiles(ref, *b, DeckTitle(ref.run), TSVMAX);
    EXPECT_EQ(ReadLines("report.txt"), block);
  }
}

TEST(Listing, DataFilesMatchTheReferenceRuns) {
  for (const auto& ref : kReferenceListings) {
    SCOPED_TRACE(ref.data_file);
    ScratchDir scratch;
    const auto expected = ExpectedLines(ref.run, ref.data_file);
    const auto b = BlocksFromFileRecords(expected, ref.rvt);
    // TSVMAX can be zero here: it appears only in the report, which this test does not compare.
    WriteListingFiles(ref, *b, DeckTitle(ref.run), 0.0f);
    EXPECT_EQ(ReadLines("data.txt"), expected);
  }
}

// ---- Layout rules on small lists -------------------------------------------

// A list of n oscillator rows with distinct, printable values.
std::unique_ptr<Blocks> SmallList(int32_t rows) {
  auto b = std::make_unique<Blocks>();
  // Adds the two leading entries, so rows = 0 gives a valid list with nothing to print.
  b->NFREQ = rows + 2;
  for (int32_t j = 1; j <= rows; ++j) {
    const int32_t k = j + 1;
    b->fl.FREQ[k] = 0.5f * static_cast<float>(j);
    b->fl.FAS[k] = 0.01f;
    // The RVT pair (0.1, 5.0) and the SDF pair (0.2, 6.0) differ, so a listing that read the wrong
    // columns would show it.
    b->fl.RSA[k] = 0.1f;
    b->fl.RSV[k] = 5.0f;
    b->fl.PAA[k] = 0.2f;
    b->fl.PRV[k] = 6.0f;
    b->fl.TSV[k] = 0.3f;
    b->fl.SPRAT[k] = 1.0f;
    b->fl.FLAG[k] = ' ';
    b->sp.PERIOD[k] = 2.0f;
  }
  return b;
}

struct Written {
  std::vector<std::string> report;
  std::vector<std::string> file;
};

// Writes one listing of either kind and returns both texts. The default TSVMAX of 0.25 differs
// from the 0.3 that SmallList puts in TSV, which keeps the two sources apart in the maxima line.
Written WriteSmall(const Blocks& b, bool rvt, float DAMP = 0.05f, int32_t NTARG = 1,
                   float TSVMAX = 0.25f, int32_t iteration = 3) {
  ScratchDir scratch;
  const std::string title = Text80("SMALL LIST");
  const ListingInputs in{title, DAMP, b.NFREQ, iteration, NTARG, TSVMAX};
  {
    // This inner scope destroys both files before they are read back below.
    OutputFile report = OutputFile::CreateNew("report.txt");
    OutputFile file = OutputFile::CreateNew("data.txt");
    if (rvt) {
      WriteRvtListing(report, file, in, b.fl, b.sp);
    } else {
      WriteSdfListing(report, file, in, b.fl, b.sp);
    }
  }
  return Written{ReadLines("report.txt"), ReadLines("data.txt")};
}

TEST(Listing, WithoutOscillatorsWritesHeadingsAndMaximaOfZeroAndTSVMAX) {
  for (const bool rvt : {true, false}) {
    SCOPED_TRACE(rvt ? "RVT" : "SDF");
    const auto w = WriteSmall(*SmallList(0), rvt);
    // Ten heading lines, the rule, the maxima line and two empty lines.
    ASSERT_EQ(w.report.size(), 14u);
    EXPECT_EQ(w.report[0], "1");
    EXPECT_EQ(w.report[9], "");
    EXPECT_EQ(w.report[10], kDashes98);
    EXPECT_EQ(w.report[11],
              "       MAX. VALUES :     0.0000E+00     0.0000E+00     0.0000E+00     0.2500E+00"
              "     0.0000E+00");
    EXPECT_EQ(w.report[12], "");
    EXPECT_EQ(w.report[13], "");
    ASSERT_EQ(w.file.size(), 3u);
    EXPECT_EQ(w.file[0], Text80("SMALL LIST"));
    // The record opens with the number of oscillators, NFREQ - 2, and not with NFREQ itself.
    EXPECT_EQ(w.file[2], "    0 0.050     ITERATION NO.  3");
  }
}

TEST(Listing, FiftyRowsAPageAndANewPageRightAfterEachFiftiethRow) {
  for (const int32_t rows : {1, 49, 50, 51, 100, 101}) {
    SCOPED_TRACE(rows);
    const auto w = WriteSmall(*SmallList(rows), true);
    // The page break follows the fiftieth row at once, so 50 rows give 2 pages and 100 give 3, the
    // last one without rows.
    const int32_t pages = 1 + rows / 50;
    // For 50 rows this is 20 heading lines, 50 rows and 4 closing lines, 74 in all.
    ASSERT_EQ(w.report.size(), static_cast<std::size_t>(10 * pages + rows + 4));
    std::vector<std::size_t> headers;
    for (std::size_t n = 0; n < w.report.size(); ++n) {
      if (w.report[n] == "1") headers.push_back(n);
    }
    std::vector<std::size_t> expected_headers;
    for (int32_t p = 0; p < pages; ++p)
      expected_headers.push_back(60 * static_cast<std::size_t>(p));
    EXPECT_EQ(headers, expected_headers);
    for (int32_t j = 1; j <= rows; ++j) {
      const std::size_t at = static_cast<std::size_t>(10 + (j - 1) + 10 * ((j - 1) / 50));
      EXPECT_EQ(std::stoi(w.report[at].substr(7, 3)), j) << "line " << at;
    }
    EXPECT_EQ(w.report[w.report.size() - 4], kDashes98);
    // A full last page is followed by the next page's headings, even empty.
    if (rows % 50 == 0) {
      // The line before the rule is then the empty last heading line, not a row.
      EXPECT_EQ(w.report[w.report.size() - 5], "");
    }
    EXPECT_EQ(w.file.size(), static_cast<std::size_t>(3 + rows));
  }
}

TEST(Listing, UnitsUnderTsvFollowTheSignOfNTARG) {
  const auto sa = ExpectedLines("paging", "report.txt");
  const auto sv = ExpectedLines("k5zero", "report.txt");
  const std::string sa_units = sa[FindLine(sa, "       NO.     (HZ)")];
  const std::string sv_units = sv[FindLine(sv, "       NO.     (HZ)")];
  // If both runs printed the same units, the cases below could not tell the signs apart.
  ASSERT_NE(sa_units, sv_units);
  const struct {
    int32_t NTARG;
    const std::string& units;
  } cases[] = {{1, sa_units}, {10, sa_units}, {0, sv_units}, {-1, sv_units}, {-10, sv_units}};
  for (const auto& c : cases) {
    for (const bool rvt : {true, false}) {
      const auto w = WriteSmall(*SmallList(1), rvt, 0.05f, c.NTARG);
      // Zero counts with the negative values: only a positive NTARG gives the units of the paging
      // run.
      EXPECT_EQ(w.report[7], c.units) << "NTARG = " << c.NTARG;
    }
  }
}

TEST(Listing, DampingShowsAsPercentInTheReportAndAsFractionInTheFile) {
  const struct {
    float DAMP;
    const char* percent;
    const char* fraction;
  } cases[] = {{0.05f, " 5.00", "0.050"}, {0.1f, "10.00", "0.100"}, {0.005f, " 0.50", "0.005"}};
  for (const auto& c : cases) {
    const auto w = WriteSmall(*SmallList(2), false, c.DAMP);
    EXPECT_EQ(w.report[4], std::string("         *** SDF SPECTRAL VALUES AT SPECTRAL DAMPING = ") +
                               c.percent + " %  AND  AT ITERATION NO.  3");
    EXPECT_EQ(w.file[2], std::string("    2 ") + c.fraction + "     ITERATION NO.  3");
  }
}

TEST(Listing, RvtRowsEndWithTheFlagAndSdfRowsWithThePeriod) {
  auto b = SmallList(3);
  // The three flags cover a mark, a blank and a null character; the last two must print alike.
  b->fl.FLAG[2] = '*';
  b->fl.FLAG[3] = ' ';
  b->fl.FLAG[4] = '\0';
  const auto rvt = WriteSmall(*b, true);
  const std::string row =
      "    0.5000     0.1000E-01     0.1000E+00     0.5000E+01     0.3000E+00     0.1000E+01"
      "    2.0000";
  EXPECT_EQ(rvt.report[10], "         1" + row + "     *");
  // 105 columns of values, five blanks and the flag: the trailing blank is written even when there
  // is no mark.
  EXPECT_EQ(rvt.report[11].size(), 111u);
  EXPECT_EQ(rvt.report[11].back(), ' ');
  EXPECT_EQ(rvt.report[12].size(), 111u);
  EXPECT_EQ(rvt.report[12].back(), ' ');
  const auto sdf = WriteSmall(*b, false);
  EXPECT_EQ(sdf.report[10],
            "         1    0.5000     0.1000E-01     0.2000E+00     0.6000E+01     0.3000E+00"
            "     0.1000E+01    2.0000");
  // The data file leaves out row number and period and prints seven digits, where the report
  // prints four.
  EXPECT_EQ(sdf.file[3],
            "  0.5000000E+00  0.1000000E-01  0.2000000E+00  0.6000000E+01  0.3000000E+00"
            "  0.1000000E+01");
}

TEST(Listing, MaximaStartAtZeroAndTakeTSVMAXInsteadOfTheTsvColumn) {
  auto b = SmallList(3);
  // All negative, so the expected maximum is the starting value 0 and not -0.25.
  const float fas[] = {-0.5f, -0.25f, -1.0f};
  const float rsa[] = {0.125f, 0.375f, 0.25f};
  // All far above the TSVMAX of 0.75 passed below, so a maximum taken from this column would show
  // as 9.
  const float tsv[] = {9.0f, 8.0f, 7.0f};
  const float sprat[] = {1.5f, 1.5f, 0.5f};
  for (int32_t r = 0; r < 3; ++r) {
    b->fl.FAS[r + 2] = fas[r];
    b->fl.RSA[r + 2] = rsa[r];
    b->fl.TSV[r + 2] = tsv[r];
    b->fl.SPRAT[r + 2] = sprat[r];
  }
  const auto w = WriteSmall(*b, true, 0.05f, 1, 0.75f);
  EXPECT_EQ(w.report[w.report.size() - 3],
            "       MAX. VALUES :     0.0000E+00     0.3750E+00     0.5000E+01     0.7500E+00"
            "     0.1500E+01");
}

}  // namespace
}  // namespace rvtmatch
