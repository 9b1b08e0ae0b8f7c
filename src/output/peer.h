// Records in the PEER NGA-West2 layout (.AT2, .VT2, .DT2), which structural
// analysis programs and record-processing tools read:
//   line 1  "PEER NGA STRONG MOTION DATABASE RECORD" layout marker line
//   line 2  the run's title
//   line 3  "ACCELERATION TIME SERIES IN UNITS OF G", "VELOCITY TIME SERIES
//           IN UNITS OF CM/S" or "DISPLACEMENT TIME SERIES IN UNITS OF CM"
//   line 4  "NPTS=", the sample count, ", DT=", the step in seconds, " SEC"
//   then    the samples, five a line, each in 15 columns (E15.7, one digit
//           before the point), the last line holding the remainder.
// The writer lays out what it is given; it does no numerics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/histories.h"
#include "textio/outfile.h"

namespace rvtmatch {

// ".AT2", ".VT2" or ".DT2".
std::string_view PeerExtension(HistoryKind kind);

// The whole file text of one record.
std::string PeerRecordText(HistoryKind kind, std::string_view title, float DT,
                           const std::vector<float>& samples);

// Creates path (new, or replacing a file of that name when `existing`
// says so) and writes the record; a failure throws Failure naming the file.
void WritePeerRecord(const std::string& path, HistoryKind kind, std::string_view title, float DT,
                     const std::vector<float>& samples, Existing existing);

}  // namespace rvtmatch
