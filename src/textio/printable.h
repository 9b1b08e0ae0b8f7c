// Text from the inputs (titles, seed header lines, file names) made fit for
// every output: the report and data files, the CSV tables and the SVG plot,
// which an XML parser must accept.
#pragma once

#include <string>
#include <string_view>

namespace rvtmatch {

// The text with each byte of a control character (C0, DEL, and the C1
// range U+0080..U+009F), of a sequence that is not UTF-8 (a stray or
// missing continuation byte, an overlong form, a surrogate, a code point
// beyond U+10FFFF) and of the non-characters U+FFFE and U+FFFF replaced by
// '?'; a tab becomes a blank. Valid UTF-8 is kept as it is, and the length
// in bytes never changes, so that fixed columns stay in place.
std::string PrintableText(std::string_view text);

// A one-line message for the console: each byte of a control character (C0,
// line ends and tabs included, DEL, the C1 range), of a sequence that is not
// UTF-8 or of U+FFFE/U+FFFF written as \xNN, so that a name echoed from the
// command line or an input can neither move the cursor, recolour or retitle
// the terminal nor start a line of its own; valid UTF-8 is kept.
std::string ConsoleText(std::string_view text);

// A file name in quotes for a message, a NUL shown as \0 (raw, it would cut
// the message).
std::string Quoted(std::string_view path);

}  // namespace rvtmatch
