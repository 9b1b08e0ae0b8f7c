// Two horizontal components of one recording matched together to a design
// spectrum given for their orientation-independent spectrum (RotD100, or
// RotD50): the time-domain passes of a pair.
//
// Each component keeps its own Fourier phase and starts from its own
// Fourier modulus, the two scaled by one common factor. Every pass
// synthesises both records (TIME), baseline-corrects each when asked, takes
// the pair's RotDnn at the listed oscillators (entries 3..NFREQ) and
// corrects both moduli by the same ratio target/RotDnn at each frequency
// (INTERB of the ratios onto the bins). The same factor on both keeps the
// ratio of the components' amplitudes at each frequency, and so the pair's
// polarisation (RotD100 against RotD50). In most passes RotDnn is
// estimated from the components' own responses (SPECT) as
// rho·sqrt((S1² + S2²)/2), rho the ratio of RotDnn to that mean (first the
// seed pair's), which the same correction of both nearly keeps; the last
// pass before the output measures it (renewing rho), and the records
// written are measured exactly (the double-precision oscillator of
// spectrum/response_spectrum.h with RotD over 180 angles).
//
// With preserve_seed each record is reshaped to its own seed's energy
// envelope between passes (as a single component is), and the output
// records are finished once: each component by wavelet corrections on the
// dense grid (MatchDenseByWavelets) towards the target times its share of
// the pair's RotDnn on the share grid, own / RotDnn, which moves both by
// the same ratio; then kTogetherRounds common corrections: both moduli
// multiplied by the same ratio aim / RotDnn on the share grid and the
// records resynthesised on their phases (baseline-corrected when asked),
// which brings RotDnn back to the aim where the maximum direction moved
// (more strongly where an ordinate has followed too little, see kLiftFrom).
// There RotDnn is measured each round: RotD100 as the largest radius of the
// pair's response (the RotD100 of every angle, within 4e-5 of the 180
// angles'), RotD50 over the 180 angles.
// The records stay on the seed pair's axes: each component is the one
// recorded on its axis, matched.
//
// The normalisation FACTA is taken from the first component and the same
// factor applied to the second, so the pair keeps its ratios. With baseline
// and written_digits (treat) each record is rounded as it is written before
// its response is taken (as a single run does).
//
// Reads: in (the TdInputs of the run), treat (what the run asks of its
// records, timedomain/treatment.h), SPDATA, FREQ and TSV of the list,
// each component's seed ACC(1..NPIA) with NPIA, NPT, NP2, NF, DT of its
// TMDATA (the same for both), PIDATA. Writes: each component's TMDATA (ACC
// prepared by TIME's phase mode, FBIN, AMOD), its phasors and its record
// THOUT (g), and the list's PAA, PRV (the first component's oscillator
// response, SPECT), SPRAT (target / pair RotDnn) and FAS (the Fourier
// amplitude of the first record at the oscillators). No I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "common/blocks.h"
#include "timedomain/tditer.h"
#include "timedomain/time.h"

namespace rvtmatch {

// Points a decade of the grid on which the common correction of the
// finish takes the pair's RotDnn (the ratio varies between the listed
// oscillators as much as the spectra do).
inline constexpr double kShareGridPerDecade = 100.0;
// Rounds of the common correction that end the finish, each with RotDnn
// measured anew.
inline constexpr int32_t kTogetherRounds = 8;
// Where an ordinate stays more than kLiftFrom below its aim, the common
// correction is raised to the power 1/s, s the ordinate's measured response
// to the previous round's correction, d ln RotDnn / d ln gain (taken when
// that gain exceeded 1 + kLiftMeasuredAbove), kept within kLeastResponse..1:
// a narrow dip whose peak the wavelets set by phase follows a Fourier
// correction by a fraction of it. Every gain is kept within
// kSmallestGain..kLargestGain.
inline constexpr double kLiftFrom = 1.06;
inline constexpr double kLiftMeasuredAbove = 0.01;
inline constexpr double kLeastResponse = 0.4;
inline constexpr double kSmallestGain = 0.5;
inline constexpr double kLargestGain = 2.0;

// Which orientation-independent spectrum the design spectrum is the target of.
enum class RotDKind { kRotD100, kRotD50 };

// One component's blocks: its transform, phase and record.
struct PairComponent {
  TMDATA* tm;
  float* PHCOS;
  float* PHSIN;
  float* THOUT;
  float PKA = 0.0f;  // peak of THOUT (g)
  BaselineResult baseline;
};

// The pair's spectra at list entries 3..NFREQ (index k − 1 for entry k, the
// first two entries 0), in the design spectrum's quantity (SA in g for
// NTARG > 0, SV in cm/s otherwise).
struct PairSpectra {
  std::vector<double> rotd50, rotd100;
  std::vector<double> comp1, comp2;  // each component's own
};

PairSpectra PairSpectraOf(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG, const float A1[],
                          const float A2[], int32_t N, float DT);

// The same at the frequencies given (Hz), at the damping given.
PairSpectra PairSpectraAt(const std::vector<double>& freqs, float damping, int32_t NTARG,
                          const float A1[], const float A2[], int32_t N, float DT);

// RotD50 or RotD100 of the spectra.
const std::vector<double>& RotDOfKind(const PairSpectra& s, RotDKind kind);

struct PairWarnings {
  std::vector<int32_t> zero_response_entries;  // list entries k (1-based)
  bool zero_peak = false;
};

// The passes of a pair; `seed` is the seed pair's spectra at the listed
// oscillators (PairSpectraOf), `out` receives the records' own.
void PairTimeDomainIteration(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind,
                             const SPDATA& sp, FREQLIST& fl, const PairSpectra& seed,
                             PairComponent& c1, PairComponent& c2, const PIDATA& pi, TimeWork& work,
                             PairSpectra& out, PairWarnings& warn);

}  // namespace rvtmatch
