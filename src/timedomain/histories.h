// Numerics of the output records that follow the time-domain iteration:
// the unit change of the Fourier modulus before the velocity and
// displacement syntheses, and the normalisations of a record's peak. No
// writing here; the caller synthesises with TIME and writes the files.
//
// A zero peak makes a scale factor undefined: every helper then leaves the
// record and its peak as they are and returns false, so the caller can warn.
#pragma once

#include <cstdint>

#include "common/blocks.h"

namespace rvtmatch {

// AMOD(k) = 981.0·AMOD(k), k = 1..NF: g·s to cm/s, so that TIME(1, ...)
// gives cm/s and TIME(2, ...) cm.
void ScaleModulusToCmPerSec(TMDATA& tm);

// s = target/PEAK; THOUT(j) = s·THOUT(j), j = 1..NPT; PEAK = target.
// Returns false (nothing changed) when PEAK is 0.
bool NormalizeToTarget(float THOUT[], int32_t NPT, float target, float& PEAK);

// The normalizing-factor rule of the acceleration and velocity records:
// FACT = 0 leaves the record as synthesised (returns true); FACT > 0 scales
// its peak to FACT; FACT < 0 to the random-vibration estimate RVTPEAK (AMAX
// or VMAX). Returns false (nothing changed) when a target is due and PEAK is 0.
bool NormalizeByFactor(float THOUT[], int32_t NPT, float FACT, float RVTPEAK, float& PEAK);

// The displacement rule: FACTD = 0 none (returns true); FACTD > 0:
// s = FACTD/PKD, PKD = FACTD; FACTD < 0: s = AMAX/PKA (the factor that brings
// the acceleration record to the random-vibration peak), PKD = s·PKD; then
// THOUT(j) = s·THOUT(j). Returns false (nothing changed) when the divisor
// (PKD, or PKA) is 0.
bool NormalizeDisplacement(float THOUT[], int32_t NPT, float FACTD, float AMAX, float PKA,
                           float& PKD);

}  // namespace rvtmatch
