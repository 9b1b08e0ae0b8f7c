#include "timedomain/wavelet_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "model/interp.h"
#include "timedomain/baseline.h"
#include "timedomain/spect.h"

namespace rvtmatch {
namespace wavelet_match_test {

constexpr float kDT = 0.01f;
constexpr int32_t kN = 4096;  // 40.96 s
constexpr float kDamping = 0.05f;

// PAA is ω²·|x| rounded in single precision, the target displacement
// TSV/ω² is formed in double: the ratio the stop rule saw and the one SPECT
// reports differ by a few single-precision roundings.
constexpr double kPeakRounding = 1e-5;

// The dense grid's ordinates against the aim, on a record whose spectrum
// must rise by a fifth: their median inside the tolerance (0.5 % to 2 %
// above the aim) to 1 %, every one within 8 % below and 10 % above it after
// the twelve passes (measured: medians 1.015 to 1.017 of the aim, extremes
// 0.926 to 1.07 of it); and the record outside the band stays below it.
constexpr double kAimMedianLowest = 0.995, kAimMedianHighest = 1.03;
constexpr double kAimLowest = 0.92, kAimHighest = 1.10;
constexpr double kOutsideTheBand = 0.95;

// An SA design list (NTARG > 0) of oscillators at `freqs`, entries 3.., with
// SPDATA set as the frequency list sets OMEGA and PERIOD.
struct Oscillators {
  SPDATA sp;
  FREQLIST fl;
};

Oscillators ListOf(const std::vector<float>& freqs) {
  Oscillators o;
  o.sp.DAMP = kDamping;
  o.sp.NFREQ = 2 + static_cast<int32_t>(freqs.size());
  for (size_t i = 0; i < freqs.size(); ++i) {
    o.fl.FREQ[i + 2] = freqs[i];
    o.sp.OMEGA[i + 2] = 6.2831855f * freqs[i];
    o.sp.PERIOD[i + 2] = 1.0f / freqs[i];
  }
  return o;
}

// SPECT's PAA of the record (g), entry k at index k − 1.
std::vector<float> PseudoAccelerations(const Oscillators& o, const std::vector<float>& a) {
  std::vector<float> PAA(kMaxFreq, 0.0f), PRV(kMaxFreq, 0.0f);
  SPECT(o.sp, static_cast<int32_t>(a.size()), kDT, a.data(), PAA.data(), PRV.data());
  return PAA;
}

// Targets of each oscillator: its present PAA times a factor.
void SetTargets(Oscillators& o, const std::vector<float>& a, const std::vector<float>& factors) {
  const std::vector<float> PAA = PseudoAccelerations(o, a);
  for (size_t i = 0; i < factors.size(); ++i) o.fl.TSV[i + 2] = PAA[i + 2] * factors[i];
}

// ln(PAA/TSV) of entry k.
double LnRatio(const Oscillators& o, const std::vector<float>& PAA, int32_t k) {
  return std::log(static_cast<double>(PAA[static_cast<size_t>(k - 1)]) /
                  static_cast<double>(o.fl.TSV[static_cast<size_t>(k - 1)]));
}

// A strong-motion burst: a 2 Hz sine under a taper centred at 12 s, 0.2 g.
std::vector<float> Burst() {
  std::vector<float> a(kN);
  for (int32_t j = 0; j < kN; ++j) {
    const double t = j * double{kDT} - 12.0;
    a[static_cast<size_t>(j)] = static_cast<float>(
        0.2 * std::sin(2.0 * 3.141592653589793 * 2.0 * t) * std::exp(-(t / 3.0) * (t / 3.0)));
  }
  return a;
}

// Broadband shaking: white noise under a 15 s taper.
std::vector<float> Shaking(uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 0.1);
  std::vector<float> a(kN);
  for (int32_t j = 0; j < kN; ++j) {
    const double t = j * double{kDT} - 15.0;
    a[static_cast<size_t>(j)] =
        static_cast<float>(noise(random) * std::exp(-(t / 6.0) * (t / 6.0)));
  }
  return a;
}

TEST(MatchByWavelets, OneWaveletBringsTheOscillatorToItsTargetAndLeavesTheRestOfTheRecord) {
  for (const float factor : {1.3f, 0.8f}) {
    SCOPED_TRACE(factor);
    Oscillators o = ListOf({2.0f});
    const std::vector<float> before = Burst();
    SetTargets(o, before, {factor});
    std::vector<float> a = before;
    WaveletWork work;
    MatchByWavelets(o.sp, o.fl, 1, a.data(), kN, kDT, nullptr, work);
    EXPECT_LE(std::fabs(LnRatio(o, PseudoAccelerations(o, a), 3)), kWaveletRms + kPeakRounding);
    // The oscillator peaks within the burst (taper 3 s about 12 s); its
    // wavelet (γ = 0.94·2^−0.93 = 0.49 s, cut at 4γ, about 2.2 s from the
    // peak), placed again as the peak moves, changes only samples within
    // 6 s of the burst's centre: the rest is the record's own, to the bit.
    int32_t changed_first = kN, changed_last = -1;
    for (int32_t j = 0; j < kN; ++j) {
      if (a[static_cast<size_t>(j)] == before[static_cast<size_t>(j)]) continue;
      changed_first = std::min(changed_first, j);
      changed_last = std::max(changed_last, j);
    }
    ASSERT_GE(changed_last, 0);
    EXPECT_GT(changed_first * kDT, 12.0f - 6.0f);
    EXPECT_LT(changed_last * kDT, 12.0f + 6.0f);
  }
}

TEST(MatchByWavelets, TheCorrectionAddsNoNetVelocityOrDisplacement) {
  Oscillators o = ListOf({0.5f, 2.0f, 6.0f});
  const std::vector<float> before = Burst();
  SetTargets(o, before, {1.2f, 1.25f, 1.2f});
  std::vector<float> a = before;
  WaveletWork work;
  MatchByWavelets(o.sp, o.fl, 1, a.data(), kN, kDT, nullptr, work);
  // The change alone, integrated from rest up to its last changed sample.
  std::vector<float> change(kN);
  int32_t last = 0;
  for (int32_t j = 0; j < kN; ++j) {
    const auto J = static_cast<size_t>(j);
    change[J] = a[J] - before[J];
    if (change[J] != 0.0f) last = j;
  }
  const RestIntegrals r = IntegrateFromRest(change.data(), last + 1, kDT);
  ASSERT_GT(r.peak_velocity, 0.0);
  // The wavelets are made with no sum and no first moment, so the change
  // leaves no velocity and no displacement behind it; what remains is the
  // rounding of the single-precision samples (measured 3e-8 of the peak
  // velocity, 3e-5 of the peak displacement). A bare tapered cosine at
  // 0.5 Hz left 2 % of the peak displacement.
  constexpr double kWaveletNetFraction = 1e-4;
  EXPECT_LT(std::fabs(r.end_velocity), kWaveletNetFraction * r.peak_velocity);
  EXPECT_LT(std::fabs(r.end_displacement), kWaveletNetFraction * r.peak_displacement);
}

TEST(MatchByWavelets, TheJointSolveReachesSeveralTargetsAtOnceAndTheCorrectedRecordRests) {
  Oscillators o = ListOf({0.4f, 0.7f, 1.0f, 1.5f, 2.2f, 3.3f, 5.0f, 7.5f, 11.0f});
  const std::vector<float> before = Shaking(7u);
  SetTargets(o, before, {1.25f, 0.85f, 1.2f, 0.8f, 1.15f, 1.3f, 0.9f, 1.2f, 0.85f});
  std::vector<float> a = before;
  WaveletWork work;
  BaselineCorrector corrector;
  MatchByWavelets(o.sp, o.fl, 1, a.data(), kN, kDT, &corrector, work);
  const std::vector<float> PAA = PseudoAccelerations(o, a);
  double sum = 0.0;
  for (int32_t k = 3; k <= o.sp.NFREQ; ++k) {
    SCOPED_TRACE(o.fl.FREQ[static_cast<size_t>(k - 1)]);
    EXPECT_LE(std::fabs(LnRatio(o, PAA, k)), kWaveletWorst + kPeakRounding);
    sum += LnRatio(o, PAA, k) * LnRatio(o, PAA, k);
  }
  EXPECT_LE(std::sqrt(sum / (o.sp.NFREQ - 2)), kWaveletRms + kPeakRounding);
  // The corrector ran after the last correction: the record rests at its
  // end to the rounding of single-precision samples.
  const RestIntegrals r = IntegrateFromRest(a.data(), kN, kDT);
  constexpr double kRestFraction = 1e-5;
  EXPECT_LT(std::fabs(r.end_velocity), kRestFraction * r.peak_velocity);
  EXPECT_LT(std::fabs(r.end_displacement), kRestFraction * r.peak_displacement);
}

TEST(MatchByWavelets, LeavesARecordAlreadyOnTargetAsItIs) {
  Oscillators o = ListOf({0.5f, 1.0f, 2.0f, 4.0f});
  const std::vector<float> before = Shaking(11u);
  SetTargets(o, before, {1.0f, 1.0f, 1.0f, 1.0f});
  std::vector<float> a = before;
  WaveletWork work;
  MatchByWavelets(o.sp, o.fl, 1, a.data(), kN, kDT, nullptr, work);
  EXPECT_EQ(a, before);
}

// Inputs that give the method nothing to adjust leave the record as it is.
TEST(MatchByWavelets, LeavesTheRecordAloneWhenNoOscillatorCanBeAdjusted) {
  struct Case {
    const char* what;
    std::vector<float> freqs;
    std::vector<float> record;
    int32_t N;
  };
  const std::vector<float> zeros(kN, 0.0f);
  const std::vector<float> shaking = Shaking(3u);
  const Case cases[] = {
      {"a record of zeros", {1.0f, 2.0f}, zeros, kN},
      // 0.1 Hz is four cycles over 40.96 s, fewer than kLowestCycles; 20 Hz
      // lies above kHighestFraction of the 100 Hz sampling rate.
      {"periods outside the record and the band", {0.1f, 20.0f}, shaking, kN},
      {"a record of two samples", {1.0f}, shaking, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Oscillators o = ListOf(c.freqs);
    for (size_t i = 0; i < c.freqs.size(); ++i) o.fl.TSV[i + 2] = 0.5f;
    std::vector<float> a = c.record;
    WaveletWork work;
    BaselineCorrector corrector;
    MatchByWavelets(o.sp, o.fl, 1, a.data(), c.N, kDT, &corrector, work);
    EXPECT_EQ(a, c.record);
  }
}

// The dense grid's ordinates after MatchDenseByWavelets: SPECT's PAA at
// 100 points a decade from `low` to `high` Hz (SPECT of its own list of
// those oscillators) over the design spectrum, INTERP of `design`.
std::vector<double> GridRatios(const std::vector<float>& a, double low, double high,
                               const std::vector<float>& tf, const std::vector<float>& tv) {
  std::vector<float> grid;
  const auto steps = static_cast<int32_t>(std::ceil(100.0 * std::log10(high / low) - 1e-9));
  for (int32_t i = 0; i <= steps; ++i) {
    grid.push_back(static_cast<float>(low * std::pow(high / low, static_cast<double>(i) / steps)));
  }
  const Oscillators o = ListOf(grid);
  const std::vector<float> PAA = PseudoAccelerations(o, a);
  std::vector<double> ratios;
  for (size_t i = 0; i < grid.size(); ++i) {
    float t = 0.0f;
    INTERP(tf.data(), tv.data(), static_cast<int32_t>(tf.size()), grid[i], t);
    ratios.push_back(static_cast<double>(PAA[i + 2]) / static_cast<double>(t));
  }
  return ratios;
}

// The aim asked for is what the dense grid meets: the design spectrum times
// the level over the band asked for, and outside the band the record's own
// spectrum, untouched.
TEST(MatchDenseByWavelets, EveryOrdinateOfTheBandMeetsTheAimAskedFor) {
  struct Aim {
    const char* what;
    DenseMatchAim aim;
  };
  const Aim aims[] = {{"neutral", {}},
                      {"two per cent above the target", {1.02f, 0.0f, 0.0f}},
                      {"from 1 to 3 Hz only", {1.0f, 1.0f, 3.0f}}};
  // The design spectrum: 1.2 times the record's own at four frequencies.
  const std::vector<float> before = Shaking(5u);
  Oscillators o = ListOf({0.5f, 1.0f, 2.0f, 5.0f});
  SetTargets(o, before, {1.2f, 1.2f, 1.2f, 1.2f});
  const std::vector<float> tf = {0.5f, 1.0f, 2.0f, 5.0f};
  const std::vector<float> tv = {o.fl.TSV[2], o.fl.TSV[3], o.fl.TSV[4], o.fl.TSV[5]};
  const DesignSpectrum design{tf.data(), tv.data(), 4};
  for (const Aim& c : aims) {
    SCOPED_TRACE(c.what);
    std::vector<float> a = before;
    WaveletWork work;
    MatchDenseByWavelets(o.sp, o.fl, design, c.aim, 1, a.data(), kN, kDT, nullptr, work);
    const double low = c.aim.low_hz > 0.0f ? static_cast<double>(c.aim.low_hz) : 0.5;
    const double high = c.aim.high_hz > 0.0f ? static_cast<double>(c.aim.high_hz) : 5.0;
    const double level = static_cast<double>(c.aim.level);
    const std::vector<double> ratios = GridRatios(a, low, high, tf, tv);
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_GE(sorted.front(), level * kAimLowest);
    EXPECT_LE(sorted.back(), level * kAimHighest);
    EXPECT_GE(sorted[sorted.size() / 2], level * kAimMedianLowest);
    EXPECT_LE(sorted[sorted.size() / 2], level * kAimMedianHighest);
    if (c.aim.low_hz > 0.0f) {
      // Below the band the record keeps about its own spectrum, 1/1.2 of
      // the design spectrum, far below the aim.
      EXPECT_LT(GridRatios(a, 0.5, 0.6, tf, tv).front(), kOutsideTheBand);
    }
  }
}

// Two events of nearly equal strength (the second 0.97 of the first, 16 s
// later) and a design spectrum 0.85 times the record's own: lowering the
// first event's peaks by 15 % hands them to the second, which a step that
// watched only the first would lift in their place. The grid's ordinates
// end within 4.5 % below and 6 % above the aim (measured: 0.967 to 1.054;
// steps that watch only each oscillator's peak end at 0.944 to 1.067).
constexpr double kTwoEventsLowest = 0.955, kTwoEventsHighest = 1.06;
TEST(MatchDenseByWavelets, PeaksLoweredInOneEventAreNotHandedToAnotherAsStrong) {
  const std::vector<float> one = Shaking(7u);
  std::vector<float> before(kN, 0.0f);
  const auto shift = static_cast<int32_t>(16.0f / kDT);
  for (int32_t j = 0; j < kN; ++j) {
    // The taper of Shaking centred at 15 s, moved to 8 s and to 24 s.
    const int32_t first = j + static_cast<int32_t>(7.0f / kDT);
    const int32_t second = first - shift;
    if (first < kN) before[static_cast<size_t>(j)] += one[static_cast<size_t>(first)];
    if (second >= 0 && second < kN) {
      before[static_cast<size_t>(j)] += 0.97f * one[static_cast<size_t>(second)];
    }
  }
  Oscillators o = ListOf({0.5f, 1.0f, 2.0f, 5.0f});
  SetTargets(o, before, {0.85f, 0.85f, 0.85f, 0.85f});
  const std::vector<float> tf = {0.5f, 1.0f, 2.0f, 5.0f};
  const std::vector<float> tv = {o.fl.TSV[2], o.fl.TSV[3], o.fl.TSV[4], o.fl.TSV[5]};
  const DesignSpectrum design{tf.data(), tv.data(), 4};
  std::vector<float> a = before;
  WaveletWork work;
  MatchDenseByWavelets(o.sp, o.fl, design, {}, 1, a.data(), kN, kDT, nullptr, work);
  std::vector<double> sorted = GridRatios(a, 0.5, 5.0, tf, tv);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_GE(sorted.front(), kTwoEventsLowest);
  EXPECT_LE(sorted.back(), kTwoEventsHighest);
  EXPECT_GE(sorted[sorted.size() / 2], kAimMedianLowest);
  EXPECT_LE(sorted[sorted.size() / 2], kAimMedianHighest);
}

}  // namespace wavelet_match_test
}  // namespace rvtmatch
