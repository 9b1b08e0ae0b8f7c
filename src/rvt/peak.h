// Random-vibration peak estimate of one entry of the frequency list: spectral
// moments of its squared response spectrum, rms duration, rms value, rates of
// zero crossings and extrema, their counts within the source duration, and the
// expected peak factor (finite series of Cartwright and Longuet-Higgins below
// 20 extrema, Davenport's asymptotic form from 20 on).
//
// Precision: the moments are double. Every named single-precision quantity
// (DRMS, rms, PFZ, NZ, PFE, NE, XI, and in the series P, term and sum, then PF
// and the peak) is evaluated from its inputs in double and rounded to float
// once, when it is stored; unnamed intermediates (γ and γ³ of the duration
// correction, √k of the series, z of the asymptotic form) stay double.
// Constants are the single-precision values 0.33333334, 1.2533141, 0.5772157.
#pragma once

#include <cstdint>

#include "common/blocks.h"

namespace rvtmatch {

// Step of the fine grid as the integrals see it: 0.005 rounded to single.
inline constexpr float kGridStep = 0.005f;

enum class EntryKind { kAcceleration, kVelocity, kOscillator };

struct PeakEstimate {
  double m0, m2, m4;  // spectral moments, (unit)²·s⁻¹ times ω⁰, ω², ω⁴
  float DRMS;         // s, duration of the rms average
  float RMS;          // rms value in the unit of the spectrum (g for acceleration)
  float PFZ;          // Hz, rate of zero crossings
  float PFE;          // Hz, rate of extrema
  float NZ;           // zero crossings in DRVT, at least 2
  float NE;           // extrema in DRVT, at least 2
  float XI;           // m2 / √(m0·m4)
  float PF;           // expected peak factor
  float PEAK;         // PF · RMS
};

// The three moments m = 2 · SIMPS(NGRID − 1, kGridStep, Y) of FNX's YM0, YM2,
// YM4 (the factor 2 makes the one-sided spectrum two-sided). Reads FNX only.
void SpectralMoments(const FNX& fnx, double& m0, double& m2, double& m4);

// DRMS: DRVT for ground acceleration and velocity; for an oscillator
// DRVT + (γ³ / (γ³ + 1/3)) / (DAMP · OMEGA) with γ = DRVT · FREQ (s).
float RmsDuration(EntryKind kind, float FREQ, float OMEGA, float DAMP, float DRVT);

// Expected peak factor from the counts (already raised to 2) and XI. NE < 20:
// series over N = trunc(NE) terms; otherwise z + 0.5772157 / z with
// z = √(2 ln NZ) (the zero-crossing count, although NE chooses the branch).
float PeakFactor(float NE, float NZ, float XI);

// The estimate of one entry from its moments. FREQ, OMEGA (rad/s) and DAMP
// (fraction) are used only for an oscillator; DRVT (s) is the source
// duration, TWOPI turns rad/s into Hz. FLAG becomes '*' when NZ or NE is below
// 2 and is never reset here. A zero or degenerate spectrum (m0, m2 or m4 zero)
// is not checked: the ratios then give NaN or Inf as IEEE arithmetic does.
PeakEstimate EstimatePeak(double m0, double m2, double m4, EntryKind kind, float FREQ, float OMEGA,
                          float DAMP, float DRVT, float TWOPI, char& FLAG);

}  // namespace rvtmatch
