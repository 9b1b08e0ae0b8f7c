#include "output/histories.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "output/pages.h"
#include "textio/format.h"

namespace rvtmatch {

namespace {

// The texts and formats of one kind of record, parsed once.
struct HistoryTexts {
  Format file_title;    // line 2 of the file
  Format file_counts;   // line 3 of the file
  Format report_block;  // the report lines naming the file
};

const HistoryTexts& Texts(HistoryKind kind) {
  static const HistoryTexts kAcceleration{
      Format::Parse(R"f(("OUTPUT ACCELERATION TIME HISTORY (G'S) : NIT = ", I2))f"),
      Format::Parse(R"f((I5, 5X, "DT = ", F10.4, " SEC  ,  AMAX = ", F10.4, " G"))f"),
      Format::Parse(R"f((/, /, 9X, "*** ", A80, /, /, 13X, "NPT = ", I5, "  ,  DT = ", F10.4,)f"
                    R"f( " SEC.  AND  AMAX = ", F10.4, " G"))f")};
  static const HistoryTexts kVelocity{
      Format::Parse(R"f(("OUTPUT VELOCITY TIME HISTORY (CM/SEC) : NIT = ", I2))f"),
      Format::Parse(R"f((I5, 5X, "DT = ", F10.4, " SEC  ,  VMAX = ", F10.4, " CM/SEC"))f"),
      Format::Parse(R"f((/, /, 9X, "*** ", A80, /, /, 13X, "NPT = ", I5, "  ,  DT = ", F10.4,)f"
                    R"f( " SEC.  AND  VMAX = ", F10.4, " CM/SEC"))f")};
  static const HistoryTexts kDisplacement{
      Format::Parse(R"f(("OUTPUT DISPLACEMENT TIME HISTORY (CM) : NIT = ", I2))f"),
      Format::Parse(R"f((I5, 5X, "DT = ", F10.4, " SEC  ,  DMAX = ", F10.4, " CM"))f"),
      Format::Parse(R"f((/, /, 9X, "*** ", A80, /, /, 13X, "NPT = ", I5, "  ,  DT = ", F10.4,)f"
                    R"f( " SEC.  AND  DMAX = ", F10.4, " CM"))f")};
  switch (kind) {
    case HistoryKind::kAcceleration:
      return kAcceleration;
    case HistoryKind::kVelocity:
      return kVelocity;
    case HistoryKind::kDisplacement:
      break;
  }
  return kDisplacement;
}

}  // namespace

void WriteHistoryHeading(OutputFile& report, const std::string& TITLE1) {
  static const Format kHeading =
      Format::Parse(R"f((/, /, 5X, "*** OUTPUT TIME HISTORY INFORMATION ***"))f");
  WritePageHeader(report, TITLE1);
  report.Write(kHeading, {});
}

void WriteHistoryFileHead(OutputFile& file, HistoryKind kind, const std::string& TITLE1,
                          int32_t NITT) {
  WriteTitleRecord(file, TITLE1);
  file.Write(Texts(kind).file_title, {NITT});
}

void WriteHistoryReportBlock(OutputFile& report, HistoryKind kind, const std::string& name,
                             int32_t NPT, float DT, float peak) {
  const std::string printed = Text80(name);
  report.Write(Texts(kind).report_block, {std::string_view(printed), NPT, DT, peak});
}

void WriteHistoryFileBody(OutputFile& file, HistoryKind kind, int32_t NPT, float DT, float peak,
                          const float THOUT[]) {
  static const Format kSamples = Format::Parse(R"f((6E12.5))f");
  file.Write(Texts(kind).file_counts, {NPT, DT, peak});
  // The record is one write statement: the format's reversion lays out six
  // samples a line and leaves the remainder on the last. Statements of a
  // whole number of lines each give the same text line for line, so the
  // samples go out in blocks of kBlock, which keeps the text of one
  // statement small however long the record. No sample at all still writes
  // the statement's one empty line.
  constexpr int32_t kBlock = 6 * 170;
  std::vector<Value> block;
  block.reserve(kBlock);
  int32_t first = 0;
  do {
    const int32_t last = std::min(NPT, first + kBlock);
    block.assign(THOUT + first, THOUT + std::max(first, last));
    file.Write(kSamples, block);
    first = last;
  } while (first < NPT);
  file.Close();
}

void WriteVelocityRatio(OutputFile& report, float ratio) {
  static const Format kRatio =
      Format::Parse(R"f((/, /, 5X, "*** VMAX / AMAX = ", F10.4, " CM/SEC/G"))f");
  report.Write(kRatio, {ratio});
}

void WriteShapeRatio(OutputFile& report, float ratio) {
  static const Format kRatio =
      Format::Parse(R"f((/, /, 5X, "*** AMAX * DMAX / (VMAX * VMAX) = ", F10.4))f");
  report.Write(kRatio, {ratio});
}

}  // namespace rvtmatch
