// Records of the `spectrum` command in comma- or semicolon-separated
// columns, as spreadsheets and the program's own BASE.histories.csv write
// them:
//
//   time (s),acceleration (g),velocity (cm/s),displacement (cm)
//   0.000,-0.015815072,0.25540158,1.2365665
//
// A file is read so when its first line that is neither blank nor a '#'
// comment holds a ';' (then ';' separates the fields) or a ',' (then ','),
// or is the one name of an acceleration column (then samples follow, one a
// line).
// That line is a header when one of its fields is not a number; fields are
// trimmed of blanks and may be quoted ("time, s"). Every row holds as many
// fields as the first (the header, or the first row of numbers).
//
// Which columns are time and acceleration:
// - a header field whose first word is "time" or "t" names the time column;
//   another with a word beginning "acc" (or a first word "a" or "ag") the
//   acceleration column. A unit in the acceleration field's name (g, m/s2,
//   cm/s2, gal; also written m/s^2, m/s²) is the samples' unit;
// - with no acceleration column named, of two columns the one beside a
//   named time column is acceleration; two unnamed columns are time and
//   acceleration when the first ascends evenly; one column is samples
//   (unless it is named as time);
// - a named acceleration column without a time column is samples.
// Samples need --dt; a time column gives the step (as the plain time column
// does, spectrum_record.h) and refuses --dt. Two fields naming time, or two
// naming acceleration, are refused as ambiguous.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "spectrum/spectrum_record.h"
#include "textio/number_stream.h"

namespace rvtmatch {

struct ColumnLayout {
  char separator = ',';
  int32_t header_line = 0;               // 1-based line of the header; 0 without one
  std::vector<std::string> names;        // the header's fields, trimmed and unquoted
  int32_t columns = 0;                   // fields of every row
  int32_t time = -1;                     // 0-based column of time, -1 for none
  int32_t acc = 0;                       // 0-based column of acceleration
  std::optional<AccelerationUnit> unit;  // from the acceleration field's name
  bool time_by_position = false;         // two unnamed columns: time when it ascends evenly
};

// The layout of a file whose first lines are `head` (as NumberStream's
// PeekLines gives them), or nothing when it is not a file of separated
// columns. A header naming no usable columns is a Failure naming path.
std::optional<ColumnLayout> ColumnLayoutOf(const std::string& path,
                                           const std::vector<std::string>& head);

// The fields of one header line, split at the separator outside quotes,
// trimmed of blanks, quotes removed ("" inside quotes is one quote).
std::vector<std::string> HeaderFields(const std::string& line, char separator);

// The record of a file of that layout, read from `in` (positioned at the
// start of the file), in g.
GroundRecord ReadColumnRecord(NumberStream& in, const ColumnLayout& layout,
                              const RecordOptions& options);

}  // namespace rvtmatch
