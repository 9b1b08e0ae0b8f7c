// BRUNE: Fourier amplitude spectrum of ground acceleration (g.s) of the
// omega-square point source at the frequencies F(I1..I2) (Hz):
//
//   FAS(f) = SLEVEL / (1 + (FC/f)^2) * exp(-PIRB f / Q(f)) * A(f)
//            / sqrt(1 + (f/FMAX)^NFMAX2) * exp(-PIKAPPA f) * AMP(f)
//
// Q(f) = Q (f/FQ)^ETA when FQ and ETA are both non-zero, else Q.
// A(f) is INTERP of the AMDATA table when KEY2 == 1 (1.0 otherwise, and 1.0
// for an empty table). The fmax factor applies when FMAX and NFMAX2 are both
// non-zero; until it first engages within a call, a frequency with
// NFMAX2 log10(f/FMAX) < -36 takes it as exactly 1, and once engaged it stays
// engaged for the rest of the call without the logarithm. The kappa factor
// applies when KAPPA != 0, the soil layer (SAMP) when KEY1 != 0.
//
// Reads FADATA, AMDATA, PIDATA.TWOPI and, through SAMP, SMDATA; writes
// SMDATA.WNR and WNI (only when KEY1 != 0) and FAS(I1..I2). F[i - 1] is F(i),
// FAS[i - 1] is FAS(i); nothing outside I1..I2 is touched and I1 > I2 does
// nothing.
//
// Precision: each step's expression is evaluated in double from its float
// inputs and FAS(i) is rounded to float after every step that changes it.
// Q(f), the source shape and y = f/FMAX are intermediates of their steps and
// stay in double; A and AMP are float (results of INTERP and SAMP), WNR and
// WNI are rounded to float when stored in SMDATA. y^NFMAX2 is formed by
// repeated multiplication in double (reciprocal for a negative NFMAX2).
//
// Not checked: f = 0 (undefined), a zero Q, a zero SOILSV with KEY1 != 0
// (divisions by zero), ascending F (the fmax test only assumes it for speed).
// KEY2 values other than 0 and 1 leave the table unused. No allocation.
#pragma once

#include <cstdint>

#include "common/blocks.h"

namespace rvtmatch {

void BRUNE(const FADATA& fa, SMDATA& sm, const AMDATA& am, const PIDATA& pi, int32_t I1, int32_t I2,
           const float F[], float FAS[]);

// The same values, the range cut in two halves computed on two cores.
// Without a soil layer only; with one, or for a short range, it is BRUNE.
void BRUNEInTwoParts(const FADATA& fa, SMDATA& sm, const AMDATA& am, const PIDATA& pi, int32_t I1,
                     int32_t I2, const float F[], float FAS[]);

}  // namespace rvtmatch
