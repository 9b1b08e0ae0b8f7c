// The first line of a record target's input read as the `spectrum`
// command's record options: words "dt=S" (--dt S; S any text, taken as a
// number when the reader takes it as one, otherwise no --dt; a step that is
// not positive is refused by the command line and so never reaches the
// reader) and "units=g|m/s2|cm/s2"; other words are ignored.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "spectrum/spectrum_record.h"
#include "textio/number_stream.h"

namespace rvtmatch::fuzz {

inline RecordOptions ParseRecordOptions(std::string_view line) {
  RecordOptions o;
  std::istringstream words{std::string(line)};
  for (std::string word; words >> word;) {
    if (word.rfind("dt=", 0) == 0) {
      o.dt = ParseDecimal(word.substr(3));
      if (o.dt && !(*o.dt > 0.0)) o.dt.reset();
    } else if (word == "units=g") {
      o.units = AccelerationUnit::kG;
    } else if (word == "units=m/s2") {
      o.units = AccelerationUnit::kMetresPerSecond2;
    } else if (word == "units=cm/s2") {
      o.units = AccelerationUnit::kCentimetresPerSecond2;
    }
  }
  return o;
}

}  // namespace rvtmatch::fuzz
