// The step constants and sub-step count of one double-precision oscillator
// of the response spectrum of a record, for the period T = 1/f and
// ω = 2π·f: NSUB = SubStepsOf(dt, T), h = dt/NSUB (dt itself for NSUB = 1),
// and the transition of one step of h (oscillator_transition.h). Shared by
// the plain paths and the lanes, so that every path steps with the same
// numbers.
#pragma once

#include <cstdint>

#include "common/limits.h"
#include "spectrum/response_spectrum.h"
#include "timedomain/oscillator_transition.h"

namespace rvtmatch {

struct ResponseOscillator {
  int32_t NSUB;
  TransitionConstants<double> k;
};

inline ResponseOscillator ResponseOscillatorOf(double dt, const SpectrumOscillator& o) {
  const double W = kTwoPiDouble * o.freq;
  const int32_t NSUB = SubStepsOf(dt, 1.0 / o.freq);
  const double h = dt / static_cast<double>(NSUB);
  return {NSUB, TransitionConstantsOf(W, o.damping, h)};
}

}  // namespace rvtmatch
