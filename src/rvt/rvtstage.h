// The random-vibration stage: model spectrum at the frequency list and on the
// fine grid, one pass of peak estimates for every entry (peak ground
// acceleration, peak ground velocity, oscillator response), and the update of
// the spectral ratios that rescale the spectrum for the next pass. The loop
// over passes, the peak-value table and the listing belong to the caller.
//
// Entry i of the frequency list (1-based) is FREQLIST array index i − 1:
// entry 1 is the ground acceleration, entry 2 the ground velocity, entries
// 3..NFREQ oscillators at FREQ(i) Hz with damping DAMP.
//
// Squared transfer function H at grid point k (g = FGRID(k), w = WGRID(k)):
//   acceleration 1;  velocity 1 / w²;
//   oscillator   f⁴ / ((f² − g²)² + (2·DAMP · f · g)²),  f = FREQ(i).
// Precision of the integrands (one reading, used by both passes below):
//   - single: FASG, FGRID, WGRID; f² = f·f and f⁴ = f²·f² rounded to float;
//     2·DAMP formed once in float;
//   - double: everything else, from those floats widened. g² = g·g and
//     w² = w·w are exact in double, so is FASG² = FASG·FASG (the squared
//     spectrum is formed from the single-precision amplitudes without
//     rounding); f² − g², its square, (2·DAMP·f)·g, its square, their sum,
//     the quotient H (1 / w² for the velocity), YM0 = H · FASG²,
//     YM2 = w² · YM0 and YM4 = (w²·w²) · YM0 are each rounded to double, in
//     that order.
// The integrand and the Simpson sums are written once, in rvt/moments.h, and
// shared by the plain pass and the vector lanes. Moments and peak estimate:
// see rvt/peak.h.
#pragma once

#include <cstdint>
#include <vector>

#include "common/blocks.h"
#include "rvt/peak.h"

namespace rvtmatch {

// Set-up before the first pass. For entries 1..NFREQ: FLAG blank, PERIOD 0,
// SPRAT 1, RSV, RSA and FAS 0; for i ≥ 3 OMEGA(i) = TWOPI · FREQ(i) (rad/s)
// and PERIOD(i) = 1 / FREQ(i) (s); FAS(3..NFREQ) from BRUNE (g·s), so FAS(1)
// and FAS(2) stay 0. On the grid: SPRATG 1, FGRID(k) = 0.005·(k − 1) + 0.0001
// Hz and WGRID(k) = (0.005·(k − 1) + 0.0001) · TWOPI rad/s, each formed in
// double and rounded once; FASG from BRUNE on FGRID.
// Reads FADATA, AMDATA, PIDATA, SPDATA.NFREQ and FREQ; writes SMDATA (through
// BRUNE), SPDATA.OMEGA and PERIOD, FREQLIST.FLAG, SPRAT, RSV, RSA and FAS,
// BLANK.FGRID, FASG, WGRID and SPRATG. TSV, PAA and PRV are not touched.
// The grid spectrum is computed on two cores (BRUNEInTwoParts, same values).
void RvtSetup(const FADATA& fa, SMDATA& sm, const AMDATA& am, const PIDATA& pi, SPDATA& sp,
              FREQLIST& fl, BLANK& bl);

// One pass. FASG(k) *= SPRATG(k); then for each entry in ascending order
// FAS(i) *= SPRAT(i), the moments of H · FASG² and the peak estimate with
// source duration DRVT (s). Stores ARMS, AMAX (g), PFEA, PFZA (Hz) from entry
// 1; VRMS = 981 · rms, VMAX = PF · VRMS (cm/s), PFEV, PFZV from entry 2;
// RSA(i) (g) and RSV(i) = RSA(i) / OMEGA(i) · 981 (cm/s) for i ≥ 3; FLAG(i)
// becomes '*' when fewer than 2 crossings or extrema are expected.
// The grid-only factors are formed once per pass and the three Simpson sums
// are taken in one sweep per entry; FNX serves as the pass's work storage
// (on return YM0 = FASG², YM2 = w², YM4 = w⁴, not an entry's integrands).
// The oscillators go one per vector lane (rvt/sweep.h), split between the
// calling thread and a helper thread (common/two_part.h) from
// kMinOscillatorsForTwoParts oscillators on; each share then makes its
// entries' peak estimates. Results, moments included, are bit-identical to
// RvtPassReference, which this is on the straightforward kernel path
// (common/kernel_path.h). When `estimates` is not null, estimates[i − 1]
// receives the whole estimate of entry i (moments, counts, XI, PF) for
// i = 1..NFREQ. No heap allocation.
void RvtPass(const SPDATA& sp, float DRVT, float TWOPI, FREQLIST& fl, BLANK& bl, FNX& fnx,
             PEAKS& peaks, PeakEstimate* estimates = nullptr);

// The same pass as written: per entry, YM0, YM2, YM4 are filled in FNX and
// integrated by three calls of SIMPS. On return FNX holds the integrands of
// the last entry. Kept as the check of RvtPass.
void RvtPassReference(const SPDATA& sp, float DRVT, float TWOPI, FREQLIST& fl, BLANK& bl, FNX& fnx,
                      PEAKS& peaks, PeakEstimate* estimates = nullptr);

// Ratio update after a pass (the caller calls it only when NIT1 ≠ 0 and
// KEY5 ≠ 0). For i = 3..NFREQ: SPRAT(i) = TSV(i) / RSA(i) when NTARG > 0
// (design spectrum as SA), TSV(i) / RSV(i) otherwise (as SV). An entry whose
// ratio is not finite (a zero response, or the NaN that an all-zero spectrum
// gives) keeps SPRAT(i) = 1.0, a neutral correction, and its entry number i
// (1-based) is appended to zero_entries for the caller to report; the vector
// is not cleared. Then SPRATG(k) = INTERB(FREQ, SPRAT, NFREQ, FGRID(k)),
// by one INTERBSweep of each half of the grid.
// With NFREQ < 1 there is no table and SPRATG is left as it is.
void RvtUpdateRatios(const SPDATA& sp, int32_t NTARG, FREQLIST& fl, BLANK& bl,
                     std::vector<int32_t>& zero_entries);

}  // namespace rvtmatch
