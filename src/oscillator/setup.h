// The setup of one damped oscillator, written once for each precision: the
// sub-step rule, and the step constants of the Nigam–Jennings recurrence
// (oscillator/step.h, single precision for SPECT, the run's response spectra
// and the wavelet finish's peak tracking) or of the transition form
// (oscillator/transition.h, double precision for the response spectrum of a
// record and its RotD).
//
// The rule: a period T at or above 10·DT takes one step per sample interval;
// below, each interval is split into
//   NSUB = trunc(10·DT/T − 0.01) + 1
// equal sub-steps, in the precision of the arguments (ratios 10·DT/T below
// 1.01 give 1, 2.0 gives 2, 2.02 gives 3), of length h = DT/NSUB. With NSUB = 1
// the sub-step is the step itself, bit for bit.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/limits.h"
#include "oscillator/step.h"
#include "oscillator/transition.h"

namespace rvtmatch {

// The most sub-steps per sample interval the response spectrum of a record
// asks of one oscillator: NSUB ≤ 10000, that is periods down to dt/1000.
// Each sub-step costs as much as a sample, so the bound keeps the work per
// oscillator at most 10000 times the record's length. (The run's own
// oscillators keep to kMaxSubSteps.)
inline constexpr int32_t kMaxRecordSubSteps = 10000;

// Sub-steps per sample interval of DT for the period T: 1 for T ≥ 10·DT,
// the count above below it, and 0 when the count would exceed `bound` or is
// undefined (DT or T not positive, a ratio that is not a number). The ratio
// is compared before it becomes an integer, so no period and no time step
// can overflow the count; a caller refuses an oscillator whose count is 0
// before integrating it (a lane engine leaves its response at zero).
static_assert(static_cast<float>(0.01) == 0.01f, "the float rule subtracts the float 0.01f");
template <typename T>
inline int32_t SubStepsOf(T DT, T period, int32_t bound) {
  if (!(period < T(10) * DT)) return 1;
  if (!(DT > T(0)) || !(period > T(0))) return 0;
  const T ratio = T(10) * DT / period - T(0.01);
  if (!(ratio < T(bound))) return 0;
  return static_cast<int32_t>(ratio) + 1;
}

// The constants of the recurrence for a step h, from ω = W, ξ = D and
// r = sqrt(1 − ξ²) (formed once for a list of one damping): ω² = ω·ω,
// ω³ = ω·ω², ωd = ω·r.
template <typename T>
inline OscillatorConstants<T> RecurrenceConstantsOf(T W, T D, T r, T h) {
  const T W2 = W * W;
  return MakeOscillatorConstants(W, W2, W * W2, W * r, D, h);
}

template <typename T>
struct OscillatorSetup {
  int32_t NSUB;  // sub-steps per sample interval; 0: refused, no step
  OscillatorConstants<T> k;
};

// The whole setup of one oscillator of the recurrence: NSUB by the rule
// (bounded by kMaxSubSteps), and its constants for h = DT (NSUB = 1) or
// DT/NSUB.
template <typename T>
inline OscillatorSetup<T> SetUpOscillator(T DT, T period, T W, T D, T r) {
  const int32_t NSUB = SubStepsOf(DT, period, kMaxSubSteps);
  const T h = NSUB == 1 ? DT : DT / static_cast<T>(NSUB);
  return {NSUB, RecurrenceConstantsOf(W, D, r, h)};
}

struct TransitionSetup {
  int32_t NSUB;
  TransitionConstants<double> k;
};

// The setup of one oscillator of a record's response spectrum, of frequency
// f (Hz) and damping D: T = 1/f, ω = 2π·f, NSUB by the rule bounded by
// kMaxRecordSubSteps, and the transition over h = dt/NSUB.
inline TransitionSetup SetUpTransition(double dt, double freq, double D) {
  const double W = kTwoPiDouble * freq;
  const int32_t NSUB = SubStepsOf(dt, 1.0 / freq, kMaxRecordSubSteps);
  const double h = dt / static_cast<double>(NSUB);
  return {NSUB, TransitionConstantsOf(W, D, h)};
}

}  // namespace rvtmatch
