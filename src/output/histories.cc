#include "output/histories.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/two_part.h"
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

// The samples THOUT(first+1 .. last) as lines of six (6E12.5), appended to
// text: the format's reversion lays out six samples a line and leaves the
// remainder on the last. The caller may cut a record into pieces at a
// multiple of six: the pieces give the same text line for line. No sample
// at all still writes the statement's one empty line.
void AppendSampleLines(std::string& text, const float THOUT[], int32_t first, int32_t last) {
  const auto samples = static_cast<size_t>(std::max(last - first, 0));
  text.reserve(text.size() + samples * 12 + samples / 6 + 1);
  AppendEFieldLines(text, std::span<const float>(THOUT + first, samples), 6, 12, 5);
}

}  // namespace

void WriteHistoryHeading(OutputFile& report, const std::string& TITLE1) {
  static const Format kHeading =
      Format::Parse(R"f((/, /, 5X, "*** OUTPUT TIME HISTORY INFORMATION ***"))f");
  WritePageHeader(report, TITLE1);
  report.Write(kHeading, {});
}

void WriteSeedEnvelopeLine(OutputFile& report) {
  static const Format kLine = Format::Parse(
      R"f((/, 5X, "MATCHED KEEPING THE SEED'S ENERGY ENVELOPE: PASSES STARTED FROM THE SEED'S )f"
      R"f(FOURIER AMPLITUDES"))f");
  report.Write(kLine, {});
}

void WriteBaselineLine(OutputFile& report, double largest_change, double end_velocity,
                       double end_displacement) {
  static const Format kLine = Format::Parse(
      R"f((/, 5X, "BASELINE CORRECTED: LARGEST CHANGE ", E10.3, " G;  UNCORRECTED, FROM REST, )f"
      R"f(ENDED AT ", E10.3, " CM/SEC AND ", E10.3, " CM"))f");
  report.Write(kLine, {static_cast<float>(largest_change), static_cast<float>(end_velocity),
                       static_cast<float>(end_displacement)});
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
  file.Write(Texts(kind).file_counts, {NPT, DT, peak});
  if (!std::all_of(THOUT, THOUT + std::max(NPT, 0), [](float x) { return std::isfinite(x); })) {
    throw NonFiniteOutput("output file '" + file.path() + "' (a sample of the record)");
  }
  // Long records: two halves of whole lines laid out at the same time,
  // written in order. Each half builds a string of its own (two strings side
  // by side in one block would share a cache line that both threads write),
  // and keeps what it throws for the caller.
  std::string text[2];
  std::exception_ptr failure[2];
  RunSharesIfLarge(0, NPT, kMinSamplesForTwoPartText, 6, [&](int32_t first, int32_t last) {
    const int32_t half = first == 0 ? 0 : 1;
    try {
      std::string own;
      AppendSampleLines(own, THOUT, first, last);
      text[half] = std::move(own);
    } catch (...) {
      failure[half] = std::current_exception();
    }
  });
  for (int32_t half = 0; half < 2; ++half) {
    if (failure[half]) std::rethrow_exception(failure[half]);
    if (half == 0 || !text[half].empty()) file.WriteText(text[half]);
  }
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
