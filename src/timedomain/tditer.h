// The time-domain half of the spectral matching: the random-vibration
// spectrum carried onto the transform bins, the seed phase taken, then
// NIT2 + 1 passes of synthesis (TIME), oscillator response (SPECT) and
// correction of the Fourier modulus by target/response; the last pass is
// filtered and normalised and is the output acceleration record.
//
// Reads:  in (iteration counts, NTARG's sign: > 0 SA targets in g, ≤ 0 SV in
//         cm/s; FACTA; AMAX of the last random-vibration pass; F1, DF of the
//         bins; the output filters), SPDATA, FREQ and TSV of the list,
//         FGRID, SPRATG of BLANK, NPIA..ACC of TMDATA, PIDATA.
// Writes: FASG (× SPRATG when NIT1 ≠ 0), TMDATA's ACC (phase mode), FBIN and
//         AMOD (1..NF), BLANK's PHCOS, PHSIN, THOUT (the final record, g),
//         the list's FAS, SPRAT, PAA, PRV, and PKA (peak of THOUT, g).
//
// Steps:
//  1. NIT1 ≠ 0: FASG(j) ·= SPRATG(j), j = 1..NGRID.
//  2. FBIN(k) = (k−1)·DF + F1 (exact in double, rounded once); AMOD(k) =
//     INTERP(FGRID, FASG, NGRID, FBIN(k)), k = 1..NF.
//  3. TIME phase mode.  4. PAA, PRV = 0 for entries 1..NFREQ.
//  5. Pass IT = 1..NIT2+1: TIME(0, ...) unfiltered, or, in the last pass,
//     filtered by FC1..NF2 and normalised by FACTA (0 none, > 0 to FACTA,
//     < 0 to AMAX); SPECT; for k = 3..NFREQ: FAS(k) ·= SPRAT(k), then when
//     NIT2 ≠ 0 SPRAT(k) = TSV(k)/PAA(k) (SA) or TSV(k)/PRV(k) (SV); except in
//     the last pass AMOD(k) ·= INTERB(FREQ, SPRAT, NFREQ, FBIN(k)).
//  6. FAS(k) ·= |H1·H2| (FilterPairResponse at FREQ(k)), k = 3..NFREQ.
// The treatments of the record (timedomain/treatment.h) are called at
// their points: Begin after step 3; Synthesised after each synthesis of
// step 5, then in the last pass Finish, and Normalised after the
// normalisation; Corrected after the modulus correction of the other
// passes. PKA is the peak of the output record as the treatments leave it.
// When a treatment reshapes the record, step 6 is replaced by the Fourier
// amplitude of the output record itself at FREQ(k) (ListRecordAmplitudes),
// since the record is no longer the synthesis of the corrected modulus.
//
// SPECT, TIME and the bin lookups (AscendingLookup) take the kernel path of
// the run (common/kernel_path.h); both paths give the same bits.
//
// Undefined cases, resolved here and reported in `warn` (the caller prints
// them on standard error): a zero response in a ratio sets that ratio to 1.0
// and lists the entry (1-based, once, in order of first occurrence); a zero
// PKA when a target is due leaves the record as synthesised and sets
// zero_peak. NIT2 < 0 must be refused by the caller (nothing would be
// synthesised); it is not checked here.
#pragma once

#include <cstdint>
#include <vector>

#include "common/blocks.h"
#include "timedomain/time.h"
#include "timedomain/treatment.h"

namespace rvtmatch {

struct TdInputs {
  int32_t NIT1, NIT2, NTARG;
  float FACTA, AMAX, F1, DF, FC1, FC2;
  int32_t NF1, NF2;
};

struct TdWarnings {
  std::vector<int32_t> zero_response_entries;  // list entries k (1-based)
  bool zero_peak = false;
};

void TimeDomainIteration(const TdInputs& in, const SPDATA& sp, FREQLIST& fl, TMDATA& tm, BLANK& bl,
                         const PIDATA& pi, TimeWork& work, TreatmentChain& treatments, float& PKA,
                         TdWarnings& warn);

}  // namespace rvtmatch
