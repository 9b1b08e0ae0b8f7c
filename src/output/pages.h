// Report page furniture: the header that opens every report page and the
// banner that closes the report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "textio/outfile.h"

namespace rvtmatch {

// Titles and file names are fixed texts of 80 characters: a shorter text is
// padded with blanks on the right, a longer one is cut. Printing the padded
// text in A80 keeps the title left-aligned, as the deck gave it.
inline constexpr std::size_t kTextLength = 80;
std::string Text80(std::string_view text);

// Starts a new report page: "1" in column 1, an empty line, then the title
// line ("1", /, /, 5X, "*** ", A80). TITLE1 is the first deck title.
void WritePageHeader(OutputFile& report, const std::string& TITLE1);

// First record of every data file of the family: TITLE1 in A80.
void WriteTitleRecord(OutputFile& file, const std::string& TITLE1);

// Last lines of the report: three empty lines, the end-of-program banner and
// four empty lines.
void WriteClosingBanner(OutputFile& report);

}  // namespace rvtmatch
