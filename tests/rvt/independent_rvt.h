// An independent long-double evaluation of the random-vibration peaks, kept
// in the test tree to check the stage. It shares nothing with the stage but
// the physics: the model spectrum is written out in closed form (half-space,
// no amplification table), the moments are integrated by the trapezoid rule
// on a grid five times finer over the same band, the transfer functions use
// the exact 2π, and the peak factor is summed with exact binomial
// coefficients (or Davenport's form).
#pragma once

#include <cstdint>
#include <vector>

#include "common/blocks.h"

namespace rvtmatch::rvt_test {

struct IndependentPeak {
  long double rms;   // g for the acceleration entries, cm/s for velocity
  long double pfz;   // Hz
  long double pfe;   // Hz
  long double peak;  // same unit as rms
};

class IndependentRvt {
 public:
  // Tabulates the spectrum of `fa` (KEY1 = KEY2 = 0 only) on the fine grid.
  explicit IndependentRvt(const FADATA& fa);

  IndependentPeak GroundAcceleration(long double drvt) const;
  IndependentPeak GroundVelocity(long double drvt) const;  // in cm/s
  IndependentPeak Oscillator(long double f, long double damp, long double drvt) const;

 private:
  template <typename Transfer>
  IndependentPeak Estimate(Transfer h, long double drms, long double drvt) const;

  std::vector<long double> f_;     // Hz
  std::vector<long double> fas2_;  // squared amplitude, (g·s)²
};

}  // namespace rvtmatch::rvt_test
