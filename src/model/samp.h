// SAMP: amplification of a uniform damped soil layer over an elastic
// half-space (rock) for vertically travelling shear waves, at one frequency.
//
//   AMP = |cos(k z)| / |cos(k H) - i alpha sin(k H)|
//
// with the complex wave number k = WNR + i WNI (1/m, set by the caller for
// the current frequency), H = SOILTHICK (m), z = SOILDEPTH (m, 0 at the free
// surface) and the real impedance ratio alpha = IMPRATIO. Reads SMDATA only;
// writes AMP only (dimensionless).
//
// Single precision throughout: the complex cosine and sine are the float
// std::complex functions and each modulus is sqrt(re^2 + im^2) in float.
// Not checked: a zero denominator (alpha = 0 at kH = pi/2 without damping)
// gives whatever float division gives.
#pragma once

#include "common/blocks.h"

namespace rvtmatch {

void SAMP(const SMDATA& sm, float& AMP);

}  // namespace rvtmatch
