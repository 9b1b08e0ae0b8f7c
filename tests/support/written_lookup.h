// The interpolation look-up as written, independently of the library, for
// the tests that hold the library's scans to it: the ends first (held flat,
// or 1 where the ends are neutral), then the first i >= 2 with XV < X(i),
// and the straight line through points i-1 and i in double precision.
#pragma once

#include <cstdint>
#include <vector>

namespace rvtmatch::testing {

inline float WrittenLookup(const std::vector<float>& X, const std::vector<float>& Y, float XV,
                           bool neutral_ends) {
  const auto N = static_cast<int32_t>(X.size());
  if (!(XV > X[0])) return neutral_ends ? 1.0f : Y[0];
  if (XV >= X[N - 1]) return neutral_ends ? 1.0f : Y[N - 1];
  int32_t i = 2;
  while (i < N && !(XV < X[i - 1])) ++i;
  const double x0 = X[i - 2], y0 = Y[i - 2];
  return static_cast<float>(y0 + (static_cast<double>(XV) - x0) *
                                     (static_cast<double>(Y[i - 1]) - y0) /
                                     (static_cast<double>(X[i - 1]) - x0));
}

}  // namespace rvtmatch::testing
