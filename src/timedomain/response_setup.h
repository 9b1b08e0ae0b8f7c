// The step constants and sub-step count of one double-precision oscillator,
// formed exactly as OscillatorPeaks<double> forms them for the period
// T = 1/f and ω = 2π·f: ω² = ω·ω, ω³ = ω·ω², ωd = ω·sqrt(1 − ξ²),
// h = dt/NSUB (dt itself for NSUB = 1). Shared by the plain pair path and
// the lanes, so that every path steps with the same numbers.
#pragma once

#include <cstdint>

#include "timedomain/oscillator_step.h"
#include "timedomain/response_spectrum.h"

namespace rvtmatch {

inline constexpr double kTwoPiDouble = 6.283185307179586;

struct ResponseOscillator {
  int32_t NSUB;
  OscillatorConstants<double> k;
};

inline ResponseOscillator ResponseOscillatorOf(double dt, const SpectrumOscillator& o) {
  const double W = kTwoPiDouble * o.freq;
  const double r = std::sqrt(1.0 - o.damping * o.damping);
  const double W2 = W * W;
  const double W3 = W * W2;
  const int32_t NSUB = SubStepsOf(dt, 1.0 / o.freq);
  const double h = dt / static_cast<double>(NSUB);
  return {NSUB, MakeOscillatorConstants(W, W2, W3, W * r, o.damping, h)};
}

}  // namespace rvtmatch
