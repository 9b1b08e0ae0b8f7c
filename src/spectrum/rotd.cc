#include "spectrum/rotd.h"

#include <algorithm>
#include <cmath>

#include "common/limits.h"
#include "common/mathfns.h"

namespace rvtmatch {
namespace {

constexpr double kRadiansPerDegree = kPiDouble / 180.0;

}  // namespace

RotationTable MakeRotationTable() {
  RotationTable rot{};
  for (int32_t k = 0; k < kRotDAngles; ++k) {
    const double theta = static_cast<double>(k) * kRadiansPerDegree;
    rot.c[k] = std::cos(theta);
    rot.s[k] = std::sin(theta);
  }
  return rot;
}

RotD RotDOf(const RotatedPeaks& p) {
  double sorted[kRotDAngles];
  std::copy(p.peak, p.peak + kRotDAngles, sorted);
  std::sort(sorted, sorted + kRotDAngles);
  constexpr int32_t kMiddle = kRotDAngles / 2;
  return {(sorted[kMiddle - 1] + sorted[kMiddle]) / 2.0, sorted[kRotDAngles - 1]};
}

}  // namespace rvtmatch
