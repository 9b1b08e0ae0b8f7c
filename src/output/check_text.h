// The texts of an acceptance check's verdict (common/check_verdict.h): the
// lines on standard error, the item of the run summary, the report's
// section, and the warning of a run without a check whose record plainly
// misses its target. They lay out the values they are given; the verdict is
// the time-domain subsystem's.
#pragma once

#include <string>

#include "common/check_verdict.h"
#include "textio/outfile.h"

namespace rvtmatch {

// A few lines, each ending with '\n', without a program prefix: the first
// says passed or failed and where the dense spectrum lies; one more line for
// each criterion that failed, naming where and the worst point.
std::string CheckConsoleText(const CheckVerdict& verdict);

// The summary's "check" item: the verdict and each criterion, wrapped under
// an indent of 16 columns.
std::string CheckSummaryText(const CheckVerdict& verdict);

// The report's section, before the closing banner: the rule, the dense
// spectrum, each criterion with PASSED or FAILED, and a table of the
// stretches that fail.
void WriteCheckSection(OutputFile& report, const CheckVerdict& verdict);

// The warning of a run without a check, from the verdict of a band check
// (kWarnBandLo .. kWarnBandHi): empty when every dense ordinate lies inside;
// otherwise where (periods) and the worst ratio.
std::string DenseMatchWarning(const CheckVerdict& verdict);

}  // namespace rvtmatch
