#include "textio/finite_text.h"

#include <cmath>
#include <cstdio>

#include "textio/outfile.h"

namespace rvtmatch {

std::string FiniteText(const char* what, const char* format, double a, double b, double c,
                       double d) {
  for (const double v : {a, b, c, d}) {
    if (!std::isfinite(v)) throw NonFiniteOutput(what);
  }
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

}  // namespace rvtmatch
