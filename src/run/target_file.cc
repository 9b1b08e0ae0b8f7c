#include "run/target_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/error.h"
#include "common/limits.h"
#include "textio/lines.h"
#include "textio/number_stream.h"

namespace rvtmatch {
namespace {

// The numbers of a line split at blanks, tabs and commas; false when a
// word is not a number.
bool NumbersOf(const std::string& line, std::vector<double>& values) {
  values.clear();
  size_t i = 0;
  while (i < line.size()) {
    const size_t start = line.find_first_not_of(" \t,\r", i);
    if (start == std::string::npos) break;
    const size_t end = std::min(line.find_first_of(" \t,\r", start), line.size());
    const std::string word = line.substr(start, end - start);
    char* stop = nullptr;
    values.push_back(std::strtod(word.c_str(), &stop));
    if (*stop != '\0' || !std::isfinite(values.back())) return false;
    i = end;
  }
  return true;
}

}  // namespace

DesignTarget ReadTargetTable(const std::string& path) {
  LineReader in = LineReader::Open(path);
  std::vector<TargetPoint> points;
  std::string line;
  std::vector<double> values;
  int positive = 0;
  while (in.NextLine(line)) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!NumbersOf(line, values) || values.size() != 2) {
      in.Fail("a target point wants two numbers, period (s) and SA (g),");
    }
    const double T = values[0], sa = values[1];
    if (T < 0.0) in.Fail("a negative period");
    if (!(sa >= static_cast<double>(kMinFactor) && sa <= static_cast<double>(kMaxFactor)))
      in.Fail("an SA outside 1E-10 to 1E+10 g");
    for (const TargetPoint& p : points) {
      if (p.period_s == T) in.Fail("a period given twice");
    }
    points.push_back({T, sa});
    if (T > 0.0 && ++positive > kMaxTarget) in.Fail("more than 303 target points");
  }
  if (positive == 0) {
    throw Failure("the target file " + Printable(path) + " holds no point of positive period");
  }
  return DesignTarget::OfTable(path, std::move(points));
}

DesignTarget ResolveTarget(const TargetChoice& choice, double damping_percent) {
  if (choice.kind == TargetKind::kTable) return ReadTargetTable(choice.file);
  return DesignTarget::OfCode(choice, damping_percent);
}

}  // namespace rvtmatch
