// Derived source and path parameters: corner frequency, source radius,
// hypocentral distance, geometric attenuation, spectral level, duration, and
// the constants BRUNE reads. Pure arithmetic in single precision; the report
// lines are written by the caller.
#pragma once

#include "common/blocks.h"

namespace rvtmatch {

// Computed on the second report page, in this order: DAMP as a fraction,
// NFMAX2, PI, TWOPI, PIKAPPA, 1/2Q (percent), FC (Hz), source radius (km),
// R (km), ATTEN (1/km; 0.1/sqrt(R) beyond 100 km when KEY3 is 1), SLEVEL
// (cm/s), HERR and DRVT (s). Reads the deck values in MAINVARS and FADATA.
void DeriveSourceAndPath(MAINVARS& mv, FADATA& fa, SPDATA& sp, PIDATA& pi);

// True when the attenuation took its 0.1 / sqrt(R) form.
bool UsesSqrtAttenuation(const MAINVARS& mv);

// Computed after the computed-parameter page: PIRB = PI * R / BETA (s) and
// SLEVEL converted from cm/s to g.s.
void FinishSourceAndPath(const MAINVARS& mv, FADATA& fa, const PIDATA& pi);

}  // namespace rvtmatch
