/*
 * Thins, scales and searches arrays of samples for the plot; each function reads only its
 * arguments and returns new values or indices into the input.
 */
#include "output/plot_series.h"

#include <algorithm>
#include <cmath>

namespace rvtmatch {

std::vector<float> Scaled(std::span<const float> values, float factor) {
  std::vector<float> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = factor * values[i];
  return out;
}

int32_t PeakIndex(std::span<const float> values) {
  int32_t peak = -1;
  // Below any absolute value, so a record of zeros gives 0; the strict comparison keeps the first
  // of equal peaks.
  float largest = -1.0f;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const float a = std::fabs(values[j]);
    if (a > largest) {
      largest = a;
      peak = static_cast<int32_t>(j);
    }
  }
  return peak;
}

std::vector<int32_t> ColumnExtrema(std::span<const float> values, int32_t columns) {
  const int64_t n = static_cast<int64_t>(values.size());
  std::vector<int32_t> picked;
  if (columns < 1 || n <= 2 * static_cast<int64_t>(columns)) {
    for (int64_t j = 0; j < n; ++j) picked.push_back(static_cast<int32_t>(j));
    return picked;
  }
  int64_t j = 0;
  for (int64_t c = 0; c < columns; ++c) {
    int64_t lo = j;
    int64_t hi = j;
    // With n = 10 and columns = 3, samples 0-3, 4-6 and 7-9 fall in columns 0, 1 and 2; having
    // more than two samples per column on average leaves no column empty.
    for (; j < n && j * columns / n == c; ++j) {
      if (values[static_cast<std::size_t>(j)] < values[static_cast<std::size_t>(lo)]) lo = j;
      if (values[static_cast<std::size_t>(j)] > values[static_cast<std::size_t>(hi)]) hi = j;
    }
    picked.push_back(static_cast<int32_t>(std::min(lo, hi)));
    if (hi != lo) picked.push_back(static_cast<int32_t>(std::max(lo, hi)));
  }
  return picked;
}

}  // namespace rvtmatch
