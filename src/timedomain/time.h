// TIME: the seed's Fourier phase, and time histories synthesised from a
// Fourier modulus with that phase.
//
// Phase mode (K < 0). Reads NPIA, NPT, NP2, NF and ACC(1..NPIA) of TMDATA and
// PI of PIDATA; writes ACC(1..NPT) (demeaned, tapered, zero-filled; the
// record is changed for good, so the mode is meant to run once), PHCOS and
// PHSIN (1..NF). The mean is summed in double, rounded to single and
// subtracted in single. The taper length M is 0.05·NPIA rounded half away
// from zero; samples 1..M and NPIA−M+1..NPIA are multiplied by
// 0.5 − 0.5·cos(i·(PI/M)) of their absolute index i (so the end weights
// depend on whether NPIA/M is even). The bins of the forward transform
// (COOL, SIGNI = −1) give the unit phasors re/R, im/R with R = sqrt(re²+im²);
// a bin with R = 0 has no phase and gets phase 0, that is (1, 0).
// FC1..NF2, THOUT and PEAK are not touched. 1 ≤ NPIA ≤ NPT is the seed
// reader's business and is not checked here.
//
// Synthesis mode (K = 0 acceleration, 1 velocity, 2 displacement). Reads
// NPT, NP2, NF, DT, FBIN, AMOD(1..NF−1) of TMDATA, TWOPI of PIDATA, PHCOS and
// PHSIN; writes THOUT(1..NPT) and PEAK = max |THOUT| (a later equal value
// replaces the earlier one). Bin i = 2..NF, f = FBIN(i−1):
//   X = AMOD(i−1)·(PHCOS(i), PHSIN(i)) · (H1·H2) / (NPT·DT·G),
// with H1·H2 the output filter pair (FilterPairResponse: reciprocal of a
// filter whose corner is negative) and G = i·TWOPI·f for K = 1 and
// (−i·TWOPI·f)² = −(TWOPI·f)² for K = 2 (1 for K = 0); bin 1 is 0, bin
// NPT+2−i the conjugate of bin i, and the Nyquist bin's imaginary part zero.
// The inverse COOL (no scaling) then gives THOUT as the real parts. With
// AMOD in g·s and K = 0, THOUT is in g; with AMOD in cm/s, K = 1 gives cm/s
// (the single time integral) and K = 2 cm (the double integral).
//
// `work` is the transform array and the transform's twiddle scratch; its
// contents between calls carry nothing. On the run's kernel path
// (common/kernel_path.h): fast, the filter pair with its poles formed once
// per call (FilterPair), COOL with the twiddle scratch and a large
// spectrum's bins laid out on two cores; straightforward, FilterPairResponse
// bin by bin and the plain COOL on one core. The same bits either way
// (cool.h, bworth.h). No allocation. Filter corners and orders are not
// validated (see BWORTH).
#pragma once

#include <array>
#include <cstdint>

#include "common/blocks.h"
#include "common/limits.h"
#include "timedomain/cool.h"

namespace rvtmatch {

struct TimeWork {
  std::array<float, 2 * MAXT> X{};  // interleaved complex transform array
  CoolTwiddles twiddles;
};

void TIME(int32_t K, float FC1, int32_t NF1, float FC2, int32_t NF2, TMDATA& tm, const PIDATA& pi,
          float PHCOS[], float PHSIN[], float THOUT[], float& PEAK, TimeWork& work);

// The frequencies of the transform bins: FBIN(k) = (k−1)·DF + F1, formed in
// double and rounded once, k = 1..NF of tm.
void SetBinFrequencies(float F1, float DF, TMDATA& tm);

// Largest absolute value of A(1..N), scanning forward with ≥ so that an equal
// later value replaces the earlier one; 0 for an empty or all-zero record.
float PeakAbsolute(const float A[], int32_t N);

}  // namespace rvtmatch
