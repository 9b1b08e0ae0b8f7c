// The exact step of a damped oscillator under a ground acceleration that is
// linear over the step (the Nigam–Jennings recurrence), written once over the
// number type T: float for the run's CMPMAX/UCMPMX and the lane vectors of
// the fast SPECT. (The response spectrum of a record steps the same exact
// solution in the transition form of oscillator/transition.h, whose terms
// do not cancel at long periods.) Every
// expression keeps the order of operations of the recurrence; the only
// hoisted values are those that round identically when hoisted (ω²·h, ξω,
// 2ξω, and the terms of one linear segment shared by its sub-steps):
// divisions stay divisions, so every instantiation with float rounds like the
// run's single-precision recurrence, lane for lane.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/mathfns.h"

namespace rvtmatch {

template <typename T>
struct OscillatorConstants {
  T w2;      // ω²
  T w2h;     // ω²·h
  T c;       // 2ξ/(ω³·h)
  T xw;      // ξω
  T two_xw;  // 2ξω
  T wd;      // ωd
  T S, C, P, Q;
};

// Constants of one step length h for ω, ω², ω³, ωd and damping ξ = D:
// E = exp(−ξω·h), S = E·sin(ωd·h), C = E·cos(ωd·h), P = ωd·C − ξω·S,
// Q = ωd·S + ξω·C. Scalar types only (the elementary functions).
template <typename T>
inline OscillatorConstants<T> MakeOscillatorConstants(T W, T W2, T W3, T WD, T D, T h) {
  OscillatorConstants<T> k{};
  k.w2 = W2;
  k.w2h = W2 * h;
  k.c = T(2) * D / (W3 * h);
  k.xw = D * W;
  k.two_xw = T(2) * D * W;
  k.wd = WD;
  const T E = std::exp(-k.xw * h);
  k.S = E * std::sin(WD * h);
  k.C = E * std::cos(WD * h);
  k.P = WD * k.C - k.xw * k.S;
  k.Q = WD * k.S + k.xw * k.C;
  return k;
}

// The terms of a step that depend only on the slope Δa of the segment:
// Δa/ω², Δa/(ω²·h) and c·Δa. Sub-steps of one sample interval share them.
template <typename T>
struct SegmentTerms {
  T da_w2, da_w2h, c_da;
};

template <typename T>
[[gnu::always_inline]] inline SegmentTerms<T> SegmentTermsOf(const OscillatorConstants<T>& k,
                                                             const T& da) {
  return {da / k.w2, da / k.w2h, k.c * da};
}

// Relative displacement x and velocity ẋ after one step from ground
// acceleration a0 with slope terms t:
//   A = x + a0/ω² − c·Δa,  B = (ξω·A + ẋ + Δa/(ω²·h)) / ωd,
//   x' = C·A + S·B + c·Δa − a0/ω² − Δa/ω²,  ẋ' = P·B − Q·A − Δa/(ω²·h).
template <typename T>
[[gnu::always_inline]] inline void AdvanceOscillator(const OscillatorConstants<T>& k,
                                                     const SegmentTerms<T>& t, const T& a0, T& x,
                                                     T& v) {
  const T a0_w2 = a0 / k.w2;
  const T A = x + a0_w2 - t.c_da;
  const T B = (k.xw * A + v + t.da_w2h) / k.wd;
  x = k.C * A + k.S * B + t.c_da - a0_w2 - t.da_w2;
  v = k.P * B - k.Q * A - t.da_w2h;
}

template <typename T>
struct OscillatorState {
  T x = T(0);   // relative displacement
  T v = T(0);   // relative velocity
  T r1 = T(0);  // peak |x|
  T r2 = T(0);  // peak |ẋ|
  T r3 = T(0);  // peak |absolute acceleration|
};

// One step, then the peaks, with z = −2ξω·ẋ − ω²·x the absolute acceleration.
template <typename T>
inline void OscillatorStep(const OscillatorConstants<T>& k, T a0, T da, OscillatorState<T>& s) {
  AdvanceOscillator(k, SegmentTermsOf(k, da), a0, s.x, s.v);
  const T z = -(k.two_xw * s.v) - k.w2 * s.x;
  s.r1 = std::max(s.r1, std::fabs(s.x));
  s.r2 = std::max(s.r2, std::fabs(s.v));
  s.r3 = std::max(s.r3, std::fabs(z));
}

// One step per sample interval: a0 = ACC(i), Δa = ACC(i+1) − ACC(i),
// i = 1..NS1, from the state s (at rest for a fresh response).
template <typename T>
inline void IntegrateSamples(int32_t NS1, const T ACC[], const OscillatorConstants<T>& k,
                             OscillatorState<T>& s) {
  for (int32_t i = 0; i < NS1; ++i) OscillatorStep(k, ACC[i], ACC[i + 1] - ACC[i], s);
}

// NSUB equal steps per sample interval: Δa = (ACC(i+1) − ACC(i))/NSUB, a0
// starts at ACC(i) and advances by Δa after each sub-step; k is made for
// h = DT/NSUB.
template <typename T>
inline void IntegrateSubSteps(int32_t NS1, const T ACC[], int32_t NSUB,
                              const OscillatorConstants<T>& k, OscillatorState<T>& s) {
  const T fsub = static_cast<T>(NSUB);
  for (int32_t i = 0; i < NS1; ++i) {
    const T da = (ACC[i + 1] - ACC[i]) / fsub;
    T a0 = ACC[i];
    for (int32_t j = 0; j < NSUB; ++j) {
      OscillatorStep(k, a0, da, s);
      a0 = a0 + da;
    }
  }
}

}  // namespace rvtmatch
