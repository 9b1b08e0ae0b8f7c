/*
 * Lays out the peak table of the passes and the two spectral listings. WriteRvtListing and
 * WriteSdfListing only gather their texts, response arrays and flag choice in a ListingKind;
 * WriteListing does the rest for both. It sends each row to the report and to the data file in one
 * loop, breaks report pages by a line count and collects column maxima for the last line. The data
 * file must be open on entry and is closed after the rows, while the report stays open for the
 * caller.
 */
#include "output/listings.h"

#include <array>
#include <string_view>

#include "output/pages.h"
#include "textio/format.h"

namespace rvtmatch {

void WritePeakTableHeader(OutputFile& report) {
  static const Format kHeader = Format::Parse(
      R"f((/, /, 5X, "*** PEAK VALUES ***", /, /, 18X, "PEAK ACCELERATION",)f"
      R"f( " INFORMATION", 14X, "PEAK VELOCITY INFORMATION", /, 10X, 2(3X, 37("-")), /,)f"
      R"f( 6X, "ITER.", 5X, "AMAX", 6X, "ARMS", 7X, "PFE", 7X, "PFZ", 6X, "VMAX", 6X,)f"
      R"f( "VRMS", 7X, "PFE", 7X, "PFZ", /, 7X, "NO.", 2(5X, "(G'S)"), 2(6X, "(HZ)"), 2X,)f"
      R"f( 2(2X, "(CM/SEC)"), 4X, "(HZ)", 6X, "(HZ)", /, 6X, 84("-"), /))f");
  report.Write(kHeader, {});
}

void WritePeakTableRow(OutputFile& report, int32_t pass, const PEAKS& p) {
  // The group runs twice, first over the four acceleration values, then over the four velocity
  // values. A row is 10 + 2 * 40 = 90 columns wide, which matches the 6 + 84 columns of the rule
  // in the heading.
  static const Format kRow = Format::Parse(R"f((5X, I4, 1X, 2(2F10.4, 2F10.3)))f");
  report.Write(kRow, {pass, p.AMAX, p.ARMS, p.PFEA, p.PFZA, p.VMAX, p.VRMS, p.PFEV, p.PFZV});
}

void WriteFlagNote(OutputFile& report) {
  static const Format kNote =
      Format::Parse(R"f((/, /, /, 5X, "!!! NOTE : * = FLAG FOR N VALUE < 2.0 !!!"))f");
  report.Write(kNote, {});
}

namespace {

// What differs between the two listings.
struct ListingKind {
  // The formats and arrays are held by reference, so a ListingKind must not outlive the FREQLIST
  // it was built from.
  const Format& file_title;
  const Format& damping_line;
  const Format& column_names;
  const std::array<float, kMaxFreq>& response_a;  // RSA or PAA, g
  const std::array<float, kMaxFreq>& response_v;  // RSV or PRV, cm/s
  bool with_flag;
};

// Lines a page holds before its first row, and the count at which the next
// row would no longer fit: 50 rows a page.
constexpr int32_t kHeadingLines = 10;
constexpr int32_t kPageFull = 60;

void WriteFileHeader(OutputFile& file, const ListingKind& kind, const ListingInputs& in) {
  static const Format kCounts = Format::Parse(R"f((I5, 1X, F5.3, 5X, "ITERATION NO. ", I2))f");
  WriteTitleRecord(file, in.TITLE1);
  file.Write(kind.file_title, {});
  // The first two entries of the list get no row, so the count is NFREQ - 2: with NFREQ = 102 the
  // file holds 100 records. DAMP stays a fraction here, unlike in the report.
  file.Write(kCounts, {in.NFREQ - 2, in.DAMP, in.iteration});
}

// Damping line, column names and units lines.
void WriteHeadings(OutputFile& report, const ListingKind& kind, const ListingInputs& in) {
  static const Format kUnitsSa = Format::Parse(
      R"f((7X, "NO.", 5X, "(HZ)", 8X, "(G.SEC)", 10X, "(G)", 9X, "(CM/SEC)", 10X, "(G)",)f"
      R"f( 11X, "RATIO", 7X, "(SEC)", /, 7X, 98("-"), /))f");
  static const Format kUnitsSv =
      Format::Parse(R"f((7X, "NO.", 5X, "(HZ)", 8X, "(G.SEC)", 10X, "(G)", 9X, "(CM/SEC)", 7X,)f"
                    R"f( "(CM/SEC)", 9X, "RATIO", 7X, "(SEC)", /, 7X, 98("-"), /))f");
  // A fraction of 0.05 prints as 5.00 %.
  const float damping_percent = in.DAMP * 100.0f;
  report.Write(kind.damping_line, {damping_percent, in.iteration});
  report.Write(kind.column_names, {});
  report.Write(in.NTARG > 0 ? kUnitsSa : kUnitsSv, {});
}

void WriteRow(OutputFile& report, OutputFile& file, const ListingKind& kind, const FREQLIST& fl,
              const SPDATA& sp, int32_t i) {
  // Up to SPRAT and PERIOD the row fills 7 + 3 + 10 + 5 * 15 + 10 = 105 columns, as wide as the
  // rule of 7 + 98; the flag stands to the right of it.
  static const Format kRow = Format::Parse(R"f((7X, I3, F10.4, 5E15.4, F10.4, 5X, A1))f");
  static const Format kRecord = Format::Parse(R"f((6E15.7))f");
  // The first row has i = 3: it reads index 2 and prints as number 1.
  const int32_t k = i - 1;  // entry i of the list lives at index i - 1
  const int32_t j = i - 2;  // rows count the oscillators only
  const float a = kind.response_a[k];
  const float v = kind.response_v[k];
  if (kind.with_flag) {
    const char flag = fl.FLAG[k] == '\0' ? ' ' : fl.FLAG[k];
    // The flag is one char with no terminator, so the view is given its length of 1.
    report.Write(kRow, {j, fl.FREQ[k], fl.FAS[k], a, v, fl.TSV[k], fl.SPRAT[k], sp.PERIOD[k],
                        std::string_view(&flag, 1)});
  } else {
    report.Write(kRow, {j, fl.FREQ[k], fl.FAS[k], a, v, fl.TSV[k], fl.SPRAT[k], sp.PERIOD[k]});
  }
  // Six values fill the 6E15.7 record, one line per oscillator; the period and the flag go to the
  // report only.
  file.Write(kRecord, {fl.FREQ[k], fl.FAS[k], a, v, fl.TSV[k], fl.SPRAT[k]});
}

void Raise(float& maximum, float value) {
  // A NaN fails the comparison and leaves the maximum as it was. The maxima start at 0, so a
  // column of negative values would show 0.
  if (value >= maximum) maximum = value;
}

void WriteListing(OutputFile& report, OutputFile& file, const ListingKind& kind,
                  const ListingInputs& in, const FREQLIST& fl, const SPDATA& sp) {
  // The label ends at column 20, where the number and frequency of a row end, so the five maxima
  // stand under FAS, the two responses, TSV and SPRAT.
  static const Format kMaxima =
      Format::Parse(R"f((7X, 98("-"), /, 7X, "MAX. VALUES :", 5E15.4, /, /))f");
  WritePageHeader(report, in.TITLE1);
  WriteFileHeader(file, kind, in);
  WriteHeadings(report, kind, in);
  int32_t lines = kHeadingLines;
  float max_fas = 0.0f, max_a = 0.0f, max_v = 0.0f, max_sprat = 0.0f;
  for (int32_t i = 3; i <= in.NFREQ; ++i) {
    WriteRow(report, file, kind, fl, sp, i);
    // The count goes from 10 to 60 in 50 rows, then a new page sets it back to 10. The maxima are
    // not reset here, so they cover the whole listing.
    if (++lines == kPageFull) {
      WritePageHeader(report, in.TITLE1);
      WriteHeadings(report, kind, in);
      lines = kHeadingLines;
    }
    Raise(max_fas, fl.FAS[i - 1]);
    Raise(max_a, kind.response_a[i - 1]);
    Raise(max_v, kind.response_v[i - 1]);
    Raise(max_sprat, fl.SPRAT[i - 1]);
  }
  file.Close();
  report.Write(kMaxima, {max_fas, max_a, max_v, in.TSVMAX, max_sprat});
}

}  // namespace

void WriteRvtListing(OutputFile& report, OutputFile& file, const ListingInputs& in,
                     const FREQLIST& fl, const SPDATA& sp) {
  static const Format kFileTitle =
      Format::Parse(R"f(("OUTPUT RVT SPECTRAL VALUES : FREQ, FAS, RSA, RSV, TSV,", " SPRAT"))f");
  static const Format kDampingLine =
      Format::Parse(R"f((/, 9X, "*** RVT SPECTRAL VALUES AT SPECTRAL DAMPING = ", F5.2,)f"
                    R"f( " %  AND  AT ITERATION NO. ", I2))f");
  static const Format kColumnNames =
      Format::Parse(R"f((/, 15X, "FREQ.", 9X, "FAS", 12X, "RSA", 12X, "RSV", 12X, "TSV", 9X,)f"
                    R"f( "SPECTRAL", 5X, "PERIOD"))f");
  // The values follow the member order of ListingKind. RSA and RSV have the same type, so swapping
  // them would compile and put g under the cm/s heading.
  const ListingKind kind{kFileTitle, kDampingLine, kColumnNames, fl.RSA, fl.RSV, true};
  WriteListing(report, file, kind, in, fl, sp);
}

void WriteSdfListing(OutputFile& report, OutputFile& file, const ListingInputs& in,
                     const FREQLIST& fl, const SPDATA& sp) {
  static const Format kFileTitle =
      Format::Parse(R"f(("OUTPUT SDF SPECTRAL VALUES : FREQ, FAS, PAA, PRV, TSV,", " SPRAT"))f");
  static const Format kDampingLine =
      Format::Parse(R"f((/, 9X, "*** SDF SPECTRAL VALUES AT SPECTRAL DAMPING = ", F5.2,)f"
                    R"f( " %  AND  AT ITERATION NO. ", I2))f");
  static const Format kColumnNames =
      Format::Parse(R"f((/, 15X, "FREQ.", 9X, "FAS", 12X, "PAA", 12X, "PRV", 12X, "TSV", 9X,)f"
                    R"f( "SPECTRAL", 5X, "PERIOD"))f");
  // With false as the last value, WriteRow passes eight values instead of nine and no flag is
  // printed.
  const ListingKind kind{kFileTitle, kDampingLine, kColumnNames, fl.PAA, fl.PRV, false};
  WriteListing(report, file, kind, in, fl, sp);
}

}  // namespace rvtmatch
