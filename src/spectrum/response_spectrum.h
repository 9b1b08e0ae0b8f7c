// Reference-grade response spectrum of a recorded accelerogram, or of a pair
// of horizontal components: the same exact oscillator as the run's
// CMPMAX/UCMPMX, stepped as the transition of its state over each step
// (oscillator/transition.h) and carried in double precision throughout
// (state, step constants and peaks). No term of the step cancels against
// another, so every period keeps its digits: as T grows, SD tends to the
// peak ground displacement and PSA to zero.
//
// Convention: the ground acceleration is linear between samples; each
// oscillator starts at rest at the first sample; T = 1/f, ω = 2π·f,
// ωd = ω·sqrt(1 − ξ²); for T < 10·dt every sample interval is split into
// NSUB = trunc(10·dt/T − 0.01) + 1 equal sub-steps (in double), otherwise one
// step per interval; the peak |x| of the relative displacement is sampled
// after every step or sub-step. For a pair, the RotD50 and RotD100 of the
// two responses are formed as rotd.h states, on the same steps.
//
// With x in g·s² (acceleration in g) and 981 cm/s² per g:
//   sd  = peak|x|·981 (cm),  psv = ω·peak|x|·981 (cm/s),  psa = ω²·peak|x| (g),
// ω² formed as ω·ω.
//
// No I/O. Not checked: dt > 0, 0 ≤ damping < 1, freq > 0 and finite,
// SubStepsWithinBound, fewer than 2^31 samples, records of a pair of equal
// length. Fewer than two samples give zeros. A state that overflows is
// reported (ResponsePeaks::finite), not refused.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/limits.h"
#include "oscillator/setup.h"

namespace rvtmatch {

// Whether the oscillator of the period T (s) needs at most kMaxRecordSubSteps
// sub-steps per interval of dt (s); decided in double without converting to
// an integer, so any positive finite (or infinite) values are safe.
bool SubStepsWithinBound(double dt, double T);

struct SpectrumOscillator {
  double freq;     // Hz
  double damping;  // fraction of critical
};

// One record (acc2 empty) or a pair of equal length, g, sampled every dt s.
struct GroundMotion {
  std::span<const double> acc1;
  std::span<const double> acc2;
  double dt = 0.0;
};

struct ResponsePeaks {
  double x1 = 0.0;       // peak |x| under acc1 (g·s²)
  double x2 = 0.0;       // peak |x| under acc2 (pairs)
  double rotd50 = 0.0;   // median over the angles of the rotated peaks (pairs)
  double rotd100 = 0.0;  // their maximum (pairs)
  bool finite = true;    // every state stayed finite (then so are the peaks)
};

// The peaks of each oscillator, in the order given. On the straightforward
// kernel path (common/kernel_path.h) one oscillator after another in plain
// double code; the fast path (vector lanes on both cores) gives the same
// values bit for bit.
std::vector<ResponsePeaks> ResponsePeaksOf(const GroundMotion& motion,
                                           std::span<const SpectrumOscillator> oscillators);

struct ResponseSpectrumPoint {
  double freq;    // Hz
  double period;  // s
  double psa;     // g
  double psv;     // cm/s
  double sd;      // cm
};

// The spectrum point of frequency f from a peak |x| (the formulas above).
ResponseSpectrumPoint SpectrumPointOf(double freq, double peak);

// One record, one damping: a point per entry of freqs (Hz), in their order.
std::vector<ResponseSpectrumPoint> ResponseSpectrum(const std::vector<double>& acc_g, double dt,
                                                    double damping_fraction,
                                                    const std::vector<double>& freqs);

}  // namespace rvtmatch
