// The moment sweep of the oscillator entries: the three Simpson sums of
// YM0 = H · FASG², YM2 = w² · YM0 and YM4 = w⁴ · YM0 over the fine grid for
// many oscillators at once, one oscillator per vector lane.
//
// Each lane performs, at every grid point and in ascending order, exactly the
// operations of the written integrand and of SIMPS (see rvt/rvtstage.h and
// rvt/simps.h): g = FGRID(k) widened, d = f² − g·g, c = (2·DAMP·f) · g,
// H = f⁴ / (d·d + c·c), YM0 = H · FASG², then sum += 4·YM0 (or 2·YM0),
// sum2 += 4·(w² · YM0), sum4 += 4·(w⁴ · YM0), and at the end
// m = 2 · ((sum − last) · h / 3). No lane mixes with another and no sum is
// reordered, so the moments are the same bits as the plain sweep. The
// instruction set (AVX-512, AVX2 or baseline) is chosen at run time; the
// build itself assumes only baseline x86-64 (or any target for the portable
// code).
#pragma once

#include <cstdint>

namespace rvtmatch {

// The pass's grid factors, NGRID values each: FGRID (Hz, single), FASG² =
// FASG·FASG, w² = WGRID·WGRID and w⁴ = w²·w² (double).
struct GridFactors {
  const float* FGRID;
  const double* fasg2;
  const double* w2;
  const double* w4;
};

// An oscillator's own terms: f² and f⁴ = f²·f² rounded to float and widened,
// and (2·DAMP) · f in double (exact).
struct OscillatorTerms {
  double f2;
  double f4;
  double two_damp_f;
};

enum class SimdLevel { kPortable, kAvx2, kAvx512 };

// The widest level this processor runs.
SimdLevel DetectedSimdLevel();

// Moments of oscillators osc[0..count−1]: m0[j], m2[j], m4[j] receive
// 2 · SIMPS(NGRID − 1, kGridStep, ·) of the oscillator's YM0, YM2 and YM4.
// Uses the detected level. Reads only its arguments; thread-safe for disjoint
// outputs.
void OscillatorMoments(const GridFactors& grid, const OscillatorTerms osc[], int32_t count,
                       double m0[], double m2[], double m4[]);

// The same with a given level; a level the processor lacks is lowered to the
// detected one (so tests can ask for every level on any machine).
void OscillatorMomentsAt(SimdLevel level, const GridFactors& grid, const OscillatorTerms osc[],
                         int32_t count, double m0[], double m2[], double m4[]);

}  // namespace rvtmatch
