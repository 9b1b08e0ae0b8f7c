// The seed's character in a matched record: the Fourier modulus and phase of
// a record on the transform bins, and the restoration of the seed's energy
// envelope on a record.
//
// The time-domain passes change only the Fourier modulus of a record and
// keep the seed's phase; the phase alone does not hold how the shaking
// builds up and how long it lasts, and the passes spread the strong motion
// over the whole padded record. Started from the seed's own modulus, and
// reshaped in time to the seed's envelope between the passes, the record
// keeps the seed's build-up and duration while it meets the design spectrum.
#pragma once

#include <cstdint>
#include <vector>

#include "common/blocks.h"
#include "timedomain/time.h"

namespace rvtmatch {

// The forward transform (COOL, SIGNI = −1) of THOUT(1..NPT): for bins
// i = 2..NF, AMOD(i−1) = DT·|X(i)| (g·s, the modulus TIME synthesises THOUT
// back from) and PHCOS(i), PHSIN(i) the unit phasor of X(i) ((1, 0) where
// |X(i)| = 0); bin 1 (the mean) gets the phasor (1, 0). Reads NP2, NPT, NF,
// DT of tm; writes AMOD(1..NF−1) and the phasors. `work` is scratch.
void TakeModulusAndPhase(const float THOUT[], TMDATA& tm, float PHCOS[], float PHSIN[],
                         TimeWork& work);

// The Fourier amplitude of THOUT(1..NPT) at each oscillator of the list, as
// the listing's FAS column gives it: the moduli DT·|X(i)| of the forward
// transform (g·s) on the bins FBIN(1..NF−1), linearly interpolated at
// FREQ(k) (INTERP, held at the end values), k = 3..NFREQ. Reads NP2, NPT,
// NF, DT and FBIN of tm; writes FAS(3..NFREQ) of fl. `work` and `modulus`
// are scratch.
void ListRecordAmplitudes(const float THOUT[], const TMDATA& tm, int32_t NFREQ, FREQLIST& fl,
                          TimeWork& work, std::vector<float>& modulus);

// Reshapes THOUT(1..N) to the energy envelope of SEED(1..N) (both in g at
// step DT s): with Es and Er the squares of seed and record averaged over a
// centred window of `window` s, each sample is multiplied by
// sqrt((Es + εs)/(Er + εr)), ε one millionth of the mean of each, and the
// record is then scaled back to its own total energy (sum of squares). A
// record or seed without energy is left as it is. `work` holds the
// record's averages (N doubles, grown when short).
void RestoreSeedEnvelope(const float SEED[], float THOUT[], int32_t N, float DT, float window,
                         std::vector<double>& work);

// The seed's side of the reshaping, formed once for all the passes of a
// match: Es(1..N) and the mean of SEED² over the record, for a window of
// `half` samples either side.
struct SeedEnvelope {
  std::vector<double> mean_square;
  double mean = 0.0;
  int32_t half = 0;
};

SeedEnvelope SeedEnvelopeOf(const float SEED[], int32_t N, float DT, float window);

// RestoreSeedEnvelope with the seed's side as formed by SeedEnvelopeOf for
// the same N, DT and window (the same record to the bit). `work` holds the
// record's averages (N doubles, grown when short).
void RestoreSeedEnvelope(const SeedEnvelope& seed, float THOUT[], int32_t N,
                         std::vector<double>& work);

}  // namespace rvtmatch
