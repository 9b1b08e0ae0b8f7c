// The table of a target spectrum given as a file (--target FILE): one pair
// of period (s) and SA (g) a line, separated by blanks, tabs or a comma;
// blank lines and lines starting with '#' skipped. A period of 0 gives the
// zero-period value. Refused, naming the file and line: a line that is not
// two numbers, a negative or repeated period, an SA that is not within
// 1E-10..1E+10 g, no point of positive period, and more than kMaxTarget
// (303) of them (the deck's limit of design points).
#pragma once

#include <string>

#include "target/design_target.h"

namespace rvtmatch {

DesignTarget ReadTargetTable(const std::string& path);

// The target of a run or a suite: a code's spectrum drawn for the deck's
// damping (percent), or the table of the file the choice names.
DesignTarget ResolveTarget(const TargetChoice& choice, double damping_percent);

}  // namespace rvtmatch
