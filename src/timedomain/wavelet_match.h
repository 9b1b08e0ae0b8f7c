// Wavelet adjustment of a record to a response spectrum: corrections in time
// that change the record only near the peaks of the oscillators' responses,
// so that a record already shaped like its seed keeps its envelope.
//
// For each oscillator of the list that is adjusted (entries 3..NFREQ whose
// frequency lies from kLowestCycles cycles over the record to
// kHighestFraction of the sampling rate), one pass
//  1. integrates the oscillator over A(1..N) with the single-precision
//     recurrence of SPECT (same constants, same sub-steps, so the peak is
//     SPECT's RES(1) to the bit) and notes the peak |x|, its sign and the
//     sample where it occurs;
//  2. places at that sample a tapered-cosine wavelet at the oscillator's
//     frequency, w(t) = cos(ωd·τ)·exp(−(τ/γ)²) with τ = t − t_peak + Δt,
//     Δt = atan(sqrt(1−ξ²)/ξ)/ωd and γ = kWaveletWidth·f^−0.93 s, less the
//     small multiples of the taper and of τ·taper that leave its samples no
//     sum and no first moment (so it adds no velocity and no displacement);
//     the oscillator's response to it peaks near t_peak. The shape is
//     formed once per oscillator; a wavelet stays where it was placed while
//     the peak stays within kWaveletSlack of a period of it;
//  3. forms C(i, j), the response of oscillator i at its peak sample to
//     wavelet j (double sums over the oscillator's discrete unit response,
//     formed once in double and kept in single precision), and solves
//     C·b = s_i·(Q_i − |x_i|) for the wavelet amplitudes (Q the target peak
//     displacement; rows scaled by 1/Q, so that every ordinate counts by its
//     relative error) as a damped least-squares step, taken only when it
//     lowers Σ ln²(peak/target), else retried with more damping;
//  4. adds Σ b_j·w_j to the record and, when a corrector is given,
//     baseline-corrects it, so the next pass measures the record at rest.
// At the listed oscillators (MatchByWavelets) the passes stop after
// kMaxWaveletPasses, when every adjusted ordinate lies within kWaveletWorst
// of its target (in ln) and their root mean square ln(peak/target) is at
// most kWaveletRms, or when no damping gives a step that lowers the misfit.
// On the dense grid (MatchDenseByWavelets) each ordinate has a tolerance
// instead of a single target, the misfit is the sum of the squared
// distances outside the tolerances (those below weighted by kBelowWeight),
// the wavelets are wider (kDenseWaveletWidth), and each step also watches
// rival peaks: other cycles of an oscillator that came to its peak in a
// step tried, or where its peak was before it moved. A rival that the step
// would lift above its oscillator's tolerance joins the least-squares step
// as a row of its own, so that lowering one peak does not raise another
// in its place. The passes stop after kMaxDensePasses, when no ordinate
// lies more than kDenseStopMargin outside its tolerance, when the grid's
// peaks meet the reviewer's figures with room to spare (kGoalCoreLowest and
// the rest), or when no damping gives a step that lowers the misfit;
// whichever comes first, so a hard case may end with ordinates outside.
//
// Units: A in g at step DT s; targets TSV(k) in g (SA, NTARG > 0: Q =
// TSV/ω²) or cm/s (SV: Q = TSV/(981·ω)). Reads DAMP, NFREQ, OMEGA, PERIOD of
// SPDATA and FREQ, TSV of the list. Oscillators with a zero target are left
// out; a record to which an adjusted oscillator does not respond at all (a
// record of zeros), N < 3, or a list without an oscillator in the adjusted
// band leaves A as it is. No I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "common/blocks.h"
#include "oscillator/float_lanes.h"
#include "timedomain/baseline.h"

namespace rvtmatch {

// The taper of a wavelet, γ = kWaveletWidth·f^−0.93 s: a little narrower
// than the classical 1.178, so that a correction stays closer to its peak.
inline constexpr double kWaveletWidth = 0.94;
// Largest number of correction passes; the match at which they stop, in
// ln(peak/target): every ordinate within kWaveletWorst (9.4 % high, 8.6 % low)
// and their root mean square at most kWaveletRms, with room left for the
// normalisation and the rounding of the record written; and the longest
// period adjusted, in cycles over the record. A closer match would cost
// passes (each a response of every oscillator) and larger wavelets, which
// move the record's energy away from the seed's.
inline constexpr int32_t kMaxWaveletPasses = 16;
inline constexpr double kWaveletWorst = 0.09;
inline constexpr double kWaveletRms = 0.022;
inline constexpr double kLowestCycles = 6.0;
// The highest frequency adjusted, as a fraction of the sampling rate: above
// it the oscillators are nearly rigid, all peak with the ground, and their
// wavelets would fight each other.
inline constexpr double kHighestFraction = 0.15;
// Damping of the least-squares step (Levenberg-Marquardt): its start, its
// floor, and the tries, each with eight times the damping, before a pass
// gives up on a step that does not lower the misfit.
inline constexpr double kInitialDamping = 0.003;
inline constexpr double kSmallestDamping = 3e-4;
inline constexpr int32_t kDampingAttempts = 6;
// How far (in periods of its oscillator) a peak may move from its wavelet
// before the wavelet is placed anew: a sixteenth of a period is 22.5° of
// phase, and a wavelet left in place keeps its column of C.
inline constexpr double kWaveletSlack = 1.0 / 16.0;
// The most samples of unit responses kept between passes (32 MiB), and
// how far they reach beyond the latest peak, as a fraction of the record.
inline constexpr int64_t kKernelSamples = int64_t{1} << 23;
inline constexpr double kReachRoom = 0.125;

// The peak |x| of one oscillator over the record, signed as x, and the
// sample nearest to it (0-based).
using WaveletPeak = LanePeak;

// The samples of one oscillator's wavelet relative to its peak sample: for a
// peak at sample m (0-based), w[k] belongs to sample m + first + k. The
// shape is the same wherever the peak falls, so it is formed once per
// oscillator; samples outside the record are left out where it is placed.
struct WaveletShape {
  int32_t first = 0;
  std::vector<double> w;
};

// Work arrays of MatchByWavelets, kept between calls so that a run
// allocates them once. Entry i of each per-oscillator array belongs to the
// i-th oscillator adjusted, in ascending frequency.
struct WaveletWork {
  // Frequency (Hz), ω (rad/s) and period (s) in single precision, as the
  // frequency list forms them, and the peak displacement wanted (g·s²).
  std::vector<float> frequency, omega, period;
  std::vector<double> target;
  // On the dense grid: the aim's level (target over design value) and
  // whether each oscillator lies in the band judged most closely
  // (kCoreLowHz..kCoreHighHz).
  double level = 1.0;
  std::vector<char> core;
  // The wavelets' taper: γ = width·f^−0.93 s.
  double width = kWaveletWidth;
  // The tolerance of each ln(peak/target): 0 and 0 for the listed
  // oscillators (the target itself), kCoreBelow..kCoreAbove or
  // kOuterBelow..kOuterAbove on the dense grid.
  std::vector<double> tolerance_low, tolerance_high;
  // The oscillators that carry a wavelet (indices into the arrays above),
  // ascending: all listed ones, every kWaveletEvery-th point of a dense grid
  // and its last. The wavelet arrays below (shapes, wavelet_at,
  // wavelet_new, the columns of C) run over these.
  std::vector<int32_t> carrier;
  // SPECT's setup (step constants and sub-step count) of each oscillator.
  std::vector<OscillatorSetup<float>> setups;
  // Each oscillator's wavelet shape, and its displacement under a unit
  // acceleration pulse as far as a row of C reaches (UnitResponse), kept in
  // single precision while all of them fit in kKernelSamples, else formed
  // row by row in each core's scratch.
  std::vector<WaveletShape> shapes;
  std::vector<std::vector<float>> kernel;
  std::vector<double> scratch[2];  // each core's unit response
  // The samples that the wavelets (wavelet_at) and the rows of C (row_at)
  // were placed for: a row whose peak sample has not moved keeps its entries
  // for the wavelets that have not moved either.
  std::vector<int32_t> wavelet_at, row_at;
  std::vector<char> wavelet_new;
  // C (row-major, rows scaled by 1/Q), the changes wanted, the step, the
  // normal equations (product = CᵀC, projected = Cᵀ·rhs) and their damped
  // copies, and the sum of the wavelets.
  std::vector<double> C, rhs, b, product, projected, normal, step_rhs, sum;
  std::vector<double> product_half, projected_half;  // the second core's sums
  std::vector<double> weight;                        // each row's weight in the step
  // Rival peaks on the dense grid: samples where an oscillator's response
  // reached its peak in a step tried, or where its peak was before it
  // moved. Each keeps its oscillator, its sample, the signed displacement
  // there in the current record (g·s²) and its row of sensitivities in
  // rival_rows (one entry a wavelet, scaled by 1/Q like C). A step that
  // lifts a rival above its oscillator's tolerance makes it the new peak,
  // where the row of the old one does not reach: such a rival takes part in
  // the step (active), drawn to that tolerance's upper end.
  struct Rival {
    int32_t osc = 0;
    int32_t at = 0;
    double x = 0.0;
    double sign = 1.0;
    bool active = false;
  };
  std::vector<Rival> rivals;
  std::vector<double> rival_rows;
  // The active rivals' part of the normal equations (upper triangle).
  std::vector<double> rival_product, rival_projected;
};
// Adjusts A(1..N) in place at the listed oscillators (see above).
// `corrector` may be null.
void MatchByWavelets(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG, float A[], int32_t N,
                     float DT, BaselineCorrector* corrector, WaveletWork& work);

// The design spectrum as read: |NTARG| points TFREQ (Hz, ascending), TVAL.
struct DesignSpectrum {
  const float* freq = nullptr;
  const float* value = nullptr;
  int32_t points = 0;
};

// What the dense matching aims at: the design spectrum times `level`, its
// tolerances (kCoreBelow.. below) taken relative to that, between `low_hz`
// and `high_hz` (0: the band's own end, see MatchDenseByWavelets). The
// default is neutral: the design spectrum itself over the whole band. A
// check of the record can ask for more: a level of 1.02 holds the ordinates
// a little further above the target, so that the few that fall short of
// the aim still stay above the target itself and stretches below it stay
// short; band limits keep the wavelets to the range the check judges.
struct DenseMatchAim {
  float level = 1.0f;
  float low_hz = 0.0f;
  float high_hz = 0.0f;
};

// Grid points a decade of the dense matching: as many as the reviewer's
// 100 a decade.
inline constexpr double kDensePerDecade = 100.0;
// Grid points a decade above a quarter of the sampling rate: there the
// oscillators are nearly rigid, their peaks all follow the ground's, and a
// hundred a decade of them would outweigh the rest of the grid in the
// least-squares step while they move together.
inline constexpr double kRigidPerDecade = 10.0;
// The taper of a wavelet on the dense grid, γ = kDenseWaveletWidth·f^−0.93
// s: wider than at the listed oscillators. Its band is narrower, so that
// neighbouring grid points, 2.3 % apart, can be moved apart, and it
// spreads its energy over more of the record, which keeps the record's
// build-up of energy closer to the seed's.
inline constexpr double kDenseWaveletWidth = 1.3;
// Every how many points of the dense grid a wavelet is placed: neighbours
// 2.3 % apart peak nearly together and one wavelet in two (4.7 % apart, less
// than the 10 % half-power width at 5 % damping) moves them both, with a
// least-squares system a quarter the size.
inline constexpr int32_t kWaveletEvery = 2;
// The tolerances of the dense matching in ln(peak/target): within the band
// of most structures (kCoreLowHz..kCoreHighHz, 0.05-5 s) from 0.5 % to 2 %
// above the aim, elsewhere from 0.5 % to 20 % above it; an ordinate inside
// its tolerance is held where it is, one outside it is drawn to the nearer
// end. The tolerances lie above the aim so that the few ordinates that the
// passes leave short stand alone between others above it (the review rule
// of one record allows no more than 9 adjacent points a decade's hundred
// below the target), and narrow over 0.05-5 s so that the root mean square
// of ln(record/target) stays small there.
inline constexpr double kCoreLowHz = 0.2, kCoreHighHz = 20.0;
inline constexpr double kCoreBelow = 0.005, kCoreAbove = 0.02;
inline constexpr double kOuterBelow = 0.005, kOuterAbove = 0.18;
// The longest period of the dense grid, in cycles over the record (padded
// to the transform length): the listed range's long end is matched too.
inline constexpr double kDenseLowestCycles = 3.0;
// The dense passes stop once no grid ordinate lies further than this (in
// ln) outside its tolerance: closer than the grid and the reviewer's own
// oscillators agree, so more passes would buy nothing a reviewer sees.
inline constexpr double kDenseStopMargin = 0.01;
// The weight of an ordinate below its tolerance in the least-squares step
// and the misfit, against 1 above it: the review rules judge a record
// short of its target more strictly than one above it.
inline constexpr double kBelowWeight = 1.5;
// The most rival peaks kept, and the rounds of a step in which rivals that
// it would lift too high join it.
inline constexpr int32_t kMaxRivals = 512;
inline constexpr int32_t kRivalRounds = 3;
// Largest number of correction passes on the dense grid.
inline constexpr int32_t kMaxDensePasses = 13;
// The passes also stop once the grid's own peaks meet what a reviewer asks
// of the record with room to spare: against the design spectrum, within
// kCoreLowHz..kCoreHighHz every ordinate from kGoalCoreLowest to
// kGoalCoreHighest and the root mean square of ln(peak/design) at most
// kGoalCoreRms; over the whole grid from kGoalLowest to kGoalHighest; no
// more than kGoalLongestBelow adjacent ordinates below the design. The
// reviewer's limits are 0.90, 1.15, 0.03, 1.30 and 9; the room covers the
// ordinates between the grid's points (up to 2 % lower than both
// neighbours), the normalisation and the rounding of the record written.
inline constexpr double kGoalCoreLowest = 0.93, kGoalCoreHighest = 1.12, kGoalCoreRms = 0.027;
inline constexpr double kGoalLowest = 0.93, kGoalHighest = 1.26;
inline constexpr int32_t kGoalLongestBelow = 6;

// Adjusts A(1..N) in place as MatchByWavelets does, but at the oscillators
// of a dense grid instead of the listed ones: kDensePerDecade points a
// decade, evenly in ln f, up to a quarter of the sampling rate and
// kRigidPerDecade above it, over the range of the listed oscillators that
// the design spectrum covers (the aim's limits narrow it), from
// kDenseLowestCycles cycles over the record up to the Nyquist frequency,
// both ends included; wavelets on every kWaveletEvery-th point and the last;
// each point's target is INTERP of the design points there, times
// aim.level. The damping is the deck's (DAMP). Between grid points (2.3 %
// apart in frequency, a quarter of the 5 %-damped oscillator's half-power
// width) the spectrum follows its neighbours.
void MatchDenseByWavelets(const SPDATA& sp, const FREQLIST& fl, const DesignSpectrum& design,
                          const DenseMatchAim& aim, int32_t NTARG, float A[], int32_t N, float DT,
                          BaselineCorrector* corrector, WaveletWork& work);

}  // namespace rvtmatch
