// One exact step of a damped oscillator under a ground acceleration that is
// linear over the step, shared by CMPMAX and UCMPMX so both round alike.
// Every expression keeps the order of operations of the recurrence; the only
// hoisted values are those that round identically when hoisted (ω²·h, ξω,
// 2ξω): divisions stay divisions.
#pragma once

#include <algorithm>
#include <cmath>

#include "common/mathfns.h"

namespace rvtmatch {

struct OscillatorConstants {
  float w2;      // ω²
  float w2h;     // ω²·h
  float c;       // 2ξ/(ω³·h)
  float xw;      // ξω
  float two_xw;  // 2ξω
  float wd;      // ωd
  float S, C, P, Q;
};

inline OscillatorConstants MakeOscillatorConstants(float W, float W2, float W3, float WD, float D,
                                                   float h) {
  OscillatorConstants k{};
  k.w2 = W2;
  k.w2h = W2 * h;
  k.c = 2.0f * D / (W3 * h);
  k.xw = D * W;
  k.two_xw = 2.0f * D * W;
  k.wd = WD;
  const float E = std::exp(-k.xw * h);
  k.S = E * std::sin(WD * h);
  k.C = E * std::cos(WD * h);
  k.P = WD * k.C - k.xw * k.S;
  k.Q = WD * k.S + k.xw * k.C;
  return k;
}

struct OscillatorState {
  float x = 0.0f;   // relative displacement
  float v = 0.0f;   // relative velocity
  float r1 = 0.0f;  // peak |x|
  float r2 = 0.0f;  // peak |v|
  float r3 = 0.0f;  // peak |absolute acceleration|
};

inline void OscillatorStep(const OscillatorConstants& k, float a0, float da, OscillatorState& s) {
  const float a0_w2 = a0 / k.w2;
  const float da_w2 = da / k.w2;
  const float da_w2h = da / k.w2h;
  const float c_da = k.c * da;
  const float A = s.x + a0_w2 - c_da;
  const float B = (k.xw * A + s.v + da_w2h) / k.wd;
  s.x = k.C * A + k.S * B + c_da - a0_w2 - da_w2;
  s.v = k.P * B - k.Q * A - da_w2h;
  const float z = -(k.two_xw * s.v) - k.w2 * s.x;
  s.r1 = std::max(s.r1, std::fabs(s.x));
  s.r2 = std::max(s.r2, std::fabs(s.v));
  s.r3 = std::max(s.r3, std::fabs(z));
}

}  // namespace rvtmatch
