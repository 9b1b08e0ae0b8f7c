// A line of figures for a summary, a report or a plot, formatted as printf
// formats it, after refusing a number that is not finite: no NaN or
// Infinity ever reaches a file or the console.
#pragma once

#include <string>

namespace rvtmatch {

// The format applied to up to four values (those it does not use are
// ignored). Throws NonFiniteOutput naming `what` (e.g. "the summary") when a
// value is not finite. The text is cut at 199 bytes.
std::string FiniteText(const char* what, const char* format, double a, double b = 0.0,
                       double c = 0.0, double d = 0.0);

}  // namespace rvtmatch
