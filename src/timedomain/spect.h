// Oscillator response spectrum of an acceleration record by exact
// time-stepping of damped single-degree-of-freedom oscillators.
//
// SPECT reads DAMP (ξ, a fraction), NFREQ, OMEGA (rad/s) and PERIOD (s) of
// SPDATA for entries 3..NFREQ and, for each, integrates the oscillator over
// ACC(1..NPT) (g, step DT s) and writes, at C++ index k−1,
//   PRV(k) = ω·RES(1)·981.0 (cm/s),   PAA(k) = ω²·RES(1) (g),
// with RES(1) the peak relative displacement (g·s²). Entries 1 and 2 are not
// touched. Per oscillator ω² = ω·ω, ω³ = ω·ω², ωd = ω·sqrt(1 − ξ²) (the root
// once per call). One step per sample (oscillator/setup.h: T ≥ 10·DT, or
// NSUB = 1) uses CMPMAX, sub-steps UCMPMX. NPT ≤ 1 takes no step and gives zeros. ξ < 1 assumed
// (not checked).
//
// Two implementations give the same bits. SPECTReference is the plain
// transcription: one oscillator after another through CMPMAX/UCMPMX. SPECT
// runs the same recurrence with one oscillator per vector lane (the widest
// the processor offers, chosen at run time) on both cores; each lane does
// exactly the scalar operations in the scalar order, so PAA and PRV are
// identical to SPECTReference's (oscillator/float_lanes.h). On the straightforward
// kernel path (common/kernel_path.h) SPECT is SPECTReference.
//
// CMPMAX: the exact (Nigam–Jennings) step for a ground acceleration linear
// between samples, h = DT, over NS1 = NPT−1 steps from rest. Per step, with
// a0 = ACC(i), Δa = ACC(i+1) − ACC(i), in this order of operations:
//   A = x + a0/ω² − c·Δa,  B = (ξω·A + ẋ + Δa/(ω²·h)) / ωd,
//   x' = C·A + S·B + c·Δa − a0/ω² − Δa/ω²,  ẋ' = P·B − Q·A − Δa/(ω²·h),
//   z = −2ξω·ẋ' − ω²·x',
// c = 2ξ/(ω³·h), E = exp(−ξω·h), S = E·sin(ωd·h), C = E·cos(ωd·h),
// P = ωd·C − ξω·S, Q = ωd·S + ξω·C, all formed once per call. RES = peaks of
// |x|, |ẋ| (g·s), |z| (g, absolute acceleration) after every step. T unused.
//
// UCMPMX: the same step with h = DT/NSUB, NSUB = SubStepsOf(DT, T, kMaxSubSteps)
// (oscillator/setup.h); each
// sample interval is NSUB steps with Δa = (ACC(i+1) − ACC(i))/NSUB and a0
// advanced by Δa after each; peaks after every sub-step. With NSUB = 1 it
// equals CMPMAX bit for bit.
#pragma once

#include <cstdint>

#include "common/blocks.h"
#include "common/simd.h"
#include "common/two_part.h"

namespace rvtmatch {

void SPECT(const SPDATA& sp, int32_t NPT, float DT, const float ACC[], float PAA[], float PRV[]);

// SPECT's lanes at a given level (run at RunnableLevel(level)) on the cores
// `threads` asks for: the oscillator engine (oscillator/float_lanes.h), for
// tests and benchmarks.
void SPECTWith(SimdLevel level, LaneThreads threads, const SPDATA& sp, int32_t NPT, float DT,
               const float ACC[], float PAA[], float PRV[]);

void SPECTReference(const SPDATA& sp, int32_t NPT, float DT, const float ACC[], float PAA[],
                    float PRV[]);

void CMPMAX(int32_t NS1, float DT, const float ACC[], float T, float W, float W2, float W3,
            float WD, float D, float RES[3]);

void UCMPMX(int32_t NS1, float DT, const float ACC[], float T, float W, float W2, float W3,
            float WD, float D, float RES[3]);

}  // namespace rvtmatch
