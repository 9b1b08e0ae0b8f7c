// Orientation-independent peaks of a pair of horizontal components: RotD50
// and RotD100 of one oscillator.
//
// With x1(t), x2(t) the oscillator's relative displacements under the two
// components (the same oscillator, the same steps and sub-steps), the
// response rotated to the angle θ is x_θ(t) = cos θ·x1(t) + sin θ·x2(t),
// evaluated in double in that order with cos θ and sin θ of
// θ = k·(π/180), k = 0..179. Its peak P(θ) is max |x_θ| over every step and
// sub-step; RotD100 is the largest P(θ), RotD50 the median of the 180 values
// (the mean of the 90th and the 91st smallest).
//
// ObserveRotated is called after each step. It skips a step whose radius
// x1² + x2² cannot raise any P(θ): |x_θ| ≤ r·(1 + 4u) as computed (u the
// unit roundoff), so a step with r² below min P(θ)² by more than the
// relative margin kRotatedSkipMargin changes nothing, and the peaks are
// those of evaluating every angle at every step, bit for bit. While the
// smallest P(θ) lies outside [kRotatedSkipFloor, kRotatedSkipCeiling] no
// step is skipped (squares there lose digits or overflow).
//
// No I/O; not checked: finite x1, x2 (a non-finite state is the caller's to
// detect).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/mathfns.h"

namespace rvtmatch {

inline constexpr int32_t kRotDAngles = 180;
inline constexpr double kRotatedSkipMargin = 1e-14;
inline constexpr double kRotatedSkipFloor = 1e-100;
inline constexpr double kRotatedSkipCeiling = 1e100;

// cos θ and sin θ at the 180 angles.
struct RotationTable {
  alignas(64) double c[kRotDAngles];
  alignas(64) double s[kRotDAngles];
};

RotationTable MakeRotationTable();

struct RotatedPeaks {
  alignas(64) double peak[kRotDAngles] = {};  // P(θ)
  double skip_to = -1.0;                      // a step with x1² + x2² ≤ skip_to raises no P(θ)
};

// Every P(θ) raised to |x_θ| where that is larger (std::max's rule), and
// skip_to renewed. Inline, so that the lane kernels compile it for their
// instruction set: each angle is one independent evaluation, and the
// smallest peak is the same in whatever order it is sought.
[[gnu::always_inline]] inline void RaiseRotatedPeaks(const RotationTable& rot, double x1, double x2,
                                                     RotatedPeaks& p) {
  for (int32_t k = 0; k < kRotDAngles; ++k) {
    const double v = std::fabs(rot.c[k] * x1 + rot.s[k] * x2);
    p.peak[k] = p.peak[k] < v ? v : p.peak[k];
  }
  constexpr int32_t kChains = 4;
  static_assert(kRotDAngles % kChains == 0);
  double least[kChains];
  for (int32_t j = 0; j < kChains; ++j) least[j] = p.peak[j];
  for (int32_t k = kChains; k < kRotDAngles; k += kChains) {
    for (int32_t j = 0; j < kChains; ++j) {
      least[j] = p.peak[k + j] < least[j] ? p.peak[k + j] : least[j];
    }
  }
  const double smallest = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
  const bool squares_hold = smallest >= kRotatedSkipFloor && smallest <= kRotatedSkipCeiling;
  p.skip_to = squares_hold ? smallest * smallest * (1.0 - kRotatedSkipMargin) : -1.0;
}

inline void ObserveRotated(const RotationTable& rot, double x1, double x2, RotatedPeaks& p) {
  if (x1 * x1 + x2 * x2 <= p.skip_to) return;
  RaiseRotatedPeaks(rot, x1, x2, p);
}

struct RotD {
  double rotd50;
  double rotd100;
};

RotD RotDOf(const RotatedPeaks& p);

}  // namespace rvtmatch
