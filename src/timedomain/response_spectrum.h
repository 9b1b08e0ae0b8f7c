// Reference-grade response spectrum of a recorded accelerogram: the same
// exact oscillator as the run's CMPMAX/UCMPMX (oscillator_step.h, one
// template over the number type), carried in double precision throughout
// (state, step constants and peaks), so that long periods do not lose the
// digits that the terms a0/ω² and Δa/ω² cancel in single precision.
//
// Convention: the ground acceleration is linear between samples; each
// oscillator starts at rest at the first sample; T = 1/f, ω = 2π·f; for
// T < 10·dt every sample interval is split into
// NSUB = trunc(10·dt/T − 0.01) + 1 equal sub-steps (in double), otherwise one
// step per interval; the peak |x| of the relative displacement is sampled
// after every step or sub-step.
//
// With x in g·s² (acceleration in g) and 981 cm/s² per g:
//   sd  = peak|x|·981 (cm),  psv = ω·peak|x|·981 (cm/s),  psa = ω²·peak|x| (g),
// ω² formed as ω·ω. One point per entry of freqs (Hz), in their order.
//
// No I/O. Not checked: dt > 0, 0 ≤ damping_fraction < 1, freqs > 0 and
// finite, fewer than 2^31 samples. Fewer than two samples give zeros.
#pragma once

#include <vector>

namespace rvtmatch {

struct ResponseSpectrumPoint {
  double freq;    // Hz
  double period;  // s
  double psa;     // g
  double psv;     // cm/s
  double sd;      // cm
};

std::vector<ResponseSpectrumPoint> ResponseSpectrum(const std::vector<double>& acc_g, double dt,
                                                    double damping_fraction,
                                                    const std::vector<double>& freqs);

}  // namespace rvtmatch
