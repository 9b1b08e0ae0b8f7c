/*
 * Writes the title, page and closing lines shared by the output writers, with Text80 first
 * bringing each title to one fixed width.
 */
#include "output/pages.h"

#include "textio/format.h"

namespace rvtmatch {

std::string Text80(std::string_view text) {
  std::string fixed(text.substr(0, kTextLength));
  fixed.resize(kTextLength, ' ');
  return fixed;
}

void WritePageHeader(OutputFile& report, const std::string& TITLE1) {
  // The 1 in the first column is the Fortran carriage-control mark for a new page; the title
  // record of a data file has none.
  static const Format kHeader = Format::Parse(R"f(("1", /, /, 5X, "*** ", A80))f");
  const std::string title = Text80(TITLE1);
  report.Write(kHeader, {std::string_view(title)});
}

void WriteTitleRecord(OutputFile& file, const std::string& TITLE1) {
  static const Format kTitle = Format::Parse(R"f((A80))f");
  const std::string title = Text80(TITLE1);
  file.Write(kTitle, {std::string_view(title)});
}

void WriteClosingBanner(OutputFile& report) {
  static const Format kBanner =
      Format::Parse(R"f((/, /, /, 5X, "***   E N D   O F   P R O G R A M   ***", /, /, /, /))f");
  report.Write(kBanner, {});
}

}  // namespace rvtmatch
