// The moment sweep of the oscillator entries: the three Simpson sums of
// YM0 = H · FASG², YM2 = w² · YM0 and YM4 = w⁴ · YM0 over the fine grid for
// many oscillators at once, one oscillator per vector lane.
//
// Each lane runs MomentSweep and OscillatorYm0 of rvt/moments.h, the same
// integrand and Simpson rule as the plain pass, at every grid point in
// ascending order. No lane mixes with another and no sum is reordered, so the
// moments are the same bits as the plain sweep. The instruction-set level
// (common/simd.h) is chosen at run time.
#pragma once

#include <cstdint>

#include "common/simd.h"
#include "rvt/moments.h"

namespace rvtmatch {

// Moments of oscillators osc[0..count−1]: m0[j], m2[j], m4[j] receive
// 2 · SIMPS(NGRID − 1, kGridStep, ·) of the oscillator's YM0, YM2 and YM4.
// Uses the best level (BestSimdLevel). Reads only its arguments; thread-safe
// for disjoint outputs.
void OscillatorMoments(const GridFactors& grid, const OscillatorTerms osc[], int32_t count,
                       double m0[], double m2[], double m4[]);

// The same at a given level, run as every kernel runs one: at
// RunnableLevel(level) (common/simd.h), the widest this processor has when
// it lacks the one asked for.
void OscillatorMomentsAt(SimdLevel level, const GridFactors& grid, const OscillatorTerms osc[],
                         int32_t count, double m0[], double m2[], double m4[]);

}  // namespace rvtmatch
