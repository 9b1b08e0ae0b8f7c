/*
 * Runs TIME in its two modes and PeakAbsolute on inputs small enough for the right answer to be
 * known in closed form or by a plain scan. A test builds a fresh TimeBlocks, fills its arrays,
 * makes the call and reads the results from the same blocks. The phase mode turns the seed in ACC
 * into PHCOS and PHSIN and overwrites ACC on the way. The synthesis mode combines AMOD with those
 * phases into THOUT and PEAK. Tolerances are scaled to single-precision rounding, and exact
 * equality is asked where the arithmetic is exact.
 */
#include "timedomain/time.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace rvtmatch {
namespace {

constexpr double kPiD = 3.14159265358979323846;

// The blocks TIME touches, on the heap (they are large).
struct TimeBlocks {
  // The member initialisers below run before this body, so tm already points to a block here. NP2
  // = 4 with DT = 0.01 gives NPT = 16, NPT2 = 18, NF = 9 and a bin spacing of 6.25 Hz.
  explicit TimeBlocks(int32_t NP2, float DT) {
    tm->NP2 = NP2;
    tm->NPT = 1 << NP2;
    tm->NPT2 = tm->NPT + 2;
    tm->NF = tm->NPT / 2 + 1;
    tm->DT = DT;
    const float DF = 1.0f / (static_cast<float>(tm->NPT) * DT);
    // FBIN starts at DF and has no entry for zero frequency. Bin i of the phase arrays, counted
    // from 1 at zero frequency, therefore finds its frequency at FBIN[i - 2].
    for (int32_t k = 1; k <= tm->NF; ++k) tm->FBIN[k - 1] = static_cast<float>(k) * DF;
  }
  std::unique_ptr<TMDATA> tm = std::make_unique<TMDATA>();
  std::unique_ptr<TimeWork> work = std::make_unique<TimeWork>();
  PIDATA pi;
  std::vector<float> PHCOS = std::vector<float>(kMaxBins, 1.0f);
  std::vector<float> PHSIN = std::vector<float>(kMaxBins, 0.0f);
  // The fill of -7 here and the -1 in PEAK are marks: a test that expects no write checks that
  // they survive.
  std::vector<float> THOUT = std::vector<float>(MAXT, -7.0f);
  float PEAK = -1.0f;

  // K = -1 selects the phase mode. ACC and NPIA must be loaded first; the filter arguments are
  // passed as zeros.
  void TakePhase() {
    TIME(-1, 0.0f, 0, 0.0f, 0, *tm, pi, PHCOS.data(), PHSIN.data(), THOUT.data(), PEAK, *work);
  }
  // K is the number of integrations in time: 0, 1 or 2. A filter of order 0 is left out, so the
  // defaults give the unfiltered record.
  void Synthesise(int32_t K, float FC1 = 0.0f, int32_t NF1 = 0, float FC2 = 0.0f, int32_t NF2 = 0) {
    TIME(K, FC1, NF1, FC2, NF2, *tm, pi, PHCOS.data(), PHSIN.data(), THOUT.data(), PEAK, *work);
  }
};

// A zero-mean seed (±1 alternating; an odd length ends with 0), so that mean
// removal changes nothing and every sample's taper weight is out/in.
void LoadAlternatingSeed(TMDATA& tm, int32_t NPIA) {
  tm.NPIA = NPIA;
  for (int32_t i = 1; i <= NPIA; ++i) tm.ACC[i - 1] = (i % 2 == 1) ? 1.0f : -1.0f;
  if (NPIA % 2 == 1) tm.ACC[NPIA - 1] = 0.0f;
  for (int32_t i = NPIA + 1; i <= MAXT; ++i) tm.ACC[i - 1] = 3.0f;  // must be zero-filled
}

// M is the number of samples tapered at each end. The listed values agree with NPIA/20 rounded
// half up: 9 gives 0.45 and no taper, 10 gives 0.5 and M = 1, 2010 gives 100.5 and M = 101.
struct TaperCase {
  int32_t NPIA, NP2, M;
  std::vector<std::pair<int32_t, float>> tabled;  // sample, weight (as printed)
};

TEST(TIMEPhaseMode, TaperWeightsUseTheAbsoluteSampleIndex) {
  const std::vector<TaperCase> cases = {
      {9, 4, 0, {}},
      {10, 4, 1, {{1, 1.0f}, {10, 0.0f}}},
      {30, 5, 2, {{1, 0.5f}, {2, 1.0f}, {29, 0.5f}, {30, 1.0f}}},
      {2000, 11, 100, {{2000, 0.0f}, {1901, 0.99975f}}},
      {2010, 11, 101, {{2010, 0.024f}, {1910, 0.98054f}}},
  };
  // Single-precision cosine of i·(PI/M) with i up to 2010: the rounded
  // argument alone moves a weight by up to about 3e-6.
  constexpr float kWeightRounding = 5e-6f;
  constexpr float kTabledDigits = 5e-4f;  // 0.024 is tabled to two digits
  for (const auto& c : cases) {
    TimeBlocks b(c.NP2, 0.01f);
    LoadAlternatingSeed(*b.tm, c.NPIA);
    // The copy has to be taken before TakePhase, which replaces ACC by the tapered samples.
    std::vector<float> seed(b.tm->ACC.begin(), b.tm->ACC.begin() + c.NPIA);
    b.TakePhase();
    auto weight = [&](int32_t i) { return b.tm->ACC[i - 1] / seed[i - 1]; };
    for (int32_t i = 1; i <= c.NPIA; ++i) {
      // The closing 0 of an odd-length seed would make the weight 0/0.
      if (seed[i - 1] == 0.0f) continue;
      // With M = 0 neither condition holds for a sample from 1 to NPIA, so the division by M below
      // is not reached.
      const bool tapered = i <= c.M || i > c.NPIA - c.M;
      if (!tapered) {
        ASSERT_EQ(b.tm->ACC[i - 1], seed[i - 1]) << "NPIA " << c.NPIA << " sample " << i;
        continue;
      }
      const double expected = 0.5 - 0.5 * std::cos(i * kPiD / c.M);
      EXPECT_NEAR(weight(i), expected, kWeightRounding) << "NPIA " << c.NPIA << " sample " << i;
    }
    for (auto [i, w] : c.tabled) {
      EXPECT_NEAR(weight(i), w, kTabledDigits) << "NPIA " << c.NPIA << " sample " << i;
    }
    // The loader left 3.0 in these samples, so a missing zero fill shows up here.
    for (int32_t i = c.NPIA + 1; i <= b.tm->NPT; ++i) ASSERT_EQ(b.tm->ACC[i - 1], 0.0f);
    EXPECT_EQ(b.PEAK, -1.0f) << "the phase mode leaves PEAK alone";
    EXPECT_EQ(b.THOUT[0], -7.0f) << "the phase mode leaves THOUT alone";
  }
}

TEST(TIMEPhaseMode, MeanIsRemovedBeforeTheTaper) {
  TimeBlocks b(4, 0.01f);
  b.tm->NPIA = 9;                                                                  // no taper
  // The values sum to 22.5 and are all multiples of one half, so the mean and the differences are
  // exact in single precision and can be compared with EXPECT_EQ.
  const float values[9] = {2.5f, 1.0f, 4.0f, 2.0f, 3.0f, 2.0f, 1.5f, 3.0f, 3.5f};  // mean 2.5
  for (int32_t i = 0; i < 9; ++i) b.tm->ACC[i] = values[i];
  b.TakePhase();
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(b.tm->ACC[i], values[i] - 2.5f);
}

TEST(TIMEPhaseMode, PhasorsAreUnitPhasesOfTheForwardTransform) {
  // Seed (1, −1, 0, ...): bin k+1 holds 1 − exp(−2πik/8); bin 1 is exactly 0
  // and gets phase 0.
  constexpr float kPhasorRounding = 1e-6f;
  TimeBlocks b(3, 0.01f);
  b.tm->NPIA = 8;
  for (int32_t i = 0; i < 8; ++i) b.tm->ACC[i] = 0.0f;
  b.tm->ACC[0] = 1.0f;
  b.tm->ACC[1] = -1.0f;
  // With the default fill of 1, bin 1 would pass even if it were not written; 9 rules that out.
  b.PHCOS.assign(kMaxBins, 9.0f);
  b.TakePhase();
  EXPECT_EQ(b.PHCOS[0], 1.0f);
  EXPECT_EQ(b.PHSIN[0], 0.0f);
  for (int32_t k = 1; k <= 4; ++k) {
    // 1 - exp(-iθ) has real part 1 - cos θ and imaginary part +sin θ, which fixes the sign
    // convention of the transform. For k = 1, θ = 45° gives 0.293 and 0.707, a phase of 67.5°.
    const double re = 1.0 - std::cos(2.0 * kPiD * k / 8.0);
    const double im = std::sin(2.0 * kPiD * k / 8.0);
    const double r = std::hypot(re, im);
    EXPECT_NEAR(b.PHCOS[k], re / r, kPhasorRounding) << "bin " << k + 1;
    EXPECT_NEAR(b.PHSIN[k], im / r, kPhasorRounding) << "bin " << k + 1;
  }
}

// With zero modulus, dividing by it would give NaN. The expected phasor is (1, 0) in all NF bins,
// and the fill of 9 shows that each one is written.
TEST(TIMEPhaseMode, AllZeroSeedGivesPhaseZeroEverywhere) {
  TimeBlocks b(5, 0.01f);
  b.tm->NPIA = 20;
  b.PHCOS.assign(kMaxBins, 9.0f);
  b.PHSIN.assign(kMaxBins, 9.0f);
  b.TakePhase();
  for (int32_t i = 0; i < b.tm->NF; ++i) {
    ASSERT_EQ(b.PHCOS[i], 1.0f);
    ASSERT_EQ(b.PHSIN[i], 0.0f);
  }
}

// One bin i0 of modulus A and phase φ, all others zero.
void LoadSingleBin(TimeBlocks& b, int32_t i0, float A, float phi) {
  for (int32_t k = 0; k < b.tm->NF; ++k) b.tm->AMOD[k] = 0.0f;
  // AMOD is laid out like FBIN, without a zero-frequency entry, while the phase arrays include it.
  // Bin 6 thus has its modulus at index 4 and its phase at index 5; i0 must be at least 2.
  b.tm->AMOD[i0 - 2] = A;
  b.PHCOS[i0 - 1] = std::cos(phi);
  b.PHSIN[i0 - 1] = std::sin(phi);
}

// Inverse transform of 2·NF terms in single precision: measured errors of
// 2e-7 of the amplitude at NPT = 64.
constexpr double kSynthesisRel = 2e-6;

TEST(TIMESynthesis, SingleBinGivesTheClosedFormForEachIntegration) {
  const int32_t i0 = 6;
  const float A = 0.3f, phi = 0.7f;
  for (int32_t K : {0, 1, 2}) {
    TimeBlocks b(6, 0.01f);
    LoadSingleBin(b, i0, A, phi);
    b.Synthesise(K);
    const double NPT = b.tm->NPT, length = NPT * double{b.tm->DT};
    const double omega = double{b.pi.TWOPI} * double{b.tm->FBIN[i0 - 2]};
    // The factor 2 is the bin's conjugate partner, and each integration divides by ω and turns the
    // phase back by 90°, hence cos, sin, -cos below. Here the length is 0.64 s and the bin lies at
    // 7.8125 Hz, so K = 0 gives 2·0.3/0.64 = 0.9375.
    const double amplitude = 2.0 * double{A} / (length * std::pow(omega, K));
    double peak = 0.0;
    for (int32_t j = 1; j <= b.tm->NPT; ++j) {
      const double arg = 2.0 * kPiD * (i0 - 1) * (j - 1) / NPT + double{phi};
      const double expected = K == 0   ? amplitude * std::cos(arg)
                              : K == 1 ? amplitude * std::sin(arg)
                                       : -amplitude * std::cos(arg);
      ASSERT_NEAR(b.THOUT[j - 1], expected, kSynthesisRel * amplitude) << "K " << K << " j " << j;
      peak = std::max(peak, std::fabs(double{b.THOUT[j - 1]}));
    }
    EXPECT_EQ(b.PEAK, static_cast<float>(peak)) << "K " << K;
  }
}

TEST(TIMESynthesis, NyquistBinKeepsOnlyItsRealPart) {
  TimeBlocks b(5, 0.02f);
  const float A = 0.8f, phi = 1.1f;
  LoadSingleBin(b, b.tm->NF, A, phi);
  b.Synthesise(0);
  const double length = b.tm->NPT * double{b.tm->DT};
  // The Nyquist bin is its own conjugate partner, so there is no factor 2 and the sine part drops
  // out: 0.8·cos(1.1)/0.64 is about 0.567, with alternating sign.
  const double amplitude = double{A} * std::cos(double{phi}) / length;
  for (int32_t j = 1; j <= b.tm->NPT; ++j) {
    const double expected = (j % 2 == 1) ? amplitude : -amplitude;
    ASSERT_NEAR(b.THOUT[j - 1], expected, kSynthesisRel * double{A} / length) << "j " << j;
  }
}

// In these cases a positive order is a low-pass, a negative order a high-pass, and a negative
// corner frequency applies the reciprocal response.
struct FilterCase {
  const char* name;
  float FC1;
  int32_t NF1;
  float FC2;
  int32_t NF2;
  double gain, phase;  // closed-form response of the pair at the bin
};

TEST(TIMESynthesis, OutputFiltersScaleAndShiftTheBin) {
  const int32_t i0 = 9;
  const float A = 0.25f, phi = -0.4f;
  TimeBlocks probe(6, 0.01f);
  // The probe has the same NP2 and DT as the blocks under test, so the corner equals the bin's
  // frequency to the bit. There a first-order low-pass is 1/(1+i), gain 0.707 and phase -45°, and
  // the high-pass is i/(1+i), with +45°; their product is 0.5 with no phase.
  const float f0 = probe.tm->FBIN[i0 - 2];
  const double r2 = std::sqrt(2.0);
  const std::vector<FilterCase> cases = {
      {"first-order low-pass at the bin", f0, 1, 0.0f, 0, 1.0 / r2, -kPiD / 4},
      {"its reciprocal", -f0, 1, 0.0f, 0, r2, kPiD / 4},
      {"first-order high-pass as second filter", 0.0f, 0, f0, -1, 1.0 / r2, kPiD / 4},
      {"second-order low-pass", f0, 2, 0.0f, 0, 1.0 / r2, -kPiD / 2},
      {"low-pass and high-pass cancel in phase", f0, 1, f0, -1, 0.5, 0.0},
  };
  for (const auto& c : cases) {
    TimeBlocks b(6, 0.01f);
    LoadSingleBin(b, i0, A, phi);
    b.Synthesise(0, c.FC1, c.NF1, c.FC2, c.NF2);
    const double NPT = b.tm->NPT;
    const double amplitude = 2.0 * double{A} * c.gain / (NPT * double{b.tm->DT});
    for (int32_t j = 1; j <= b.tm->NPT; ++j) {
      const double arg = 2.0 * kPiD * (i0 - 1) * (j - 1) / NPT + double{phi} + c.phase;
      ASSERT_NEAR(b.THOUT[j - 1], amplitude * std::cos(arg), kSynthesisRel * amplitude)
          << c.name << " j " << j;
    }
  }
}

TEST(TIMESynthesis, ZeroModulusGivesZeroRecordAndPeak) {
  TimeBlocks b(4, 0.01f);
  for (int32_t k = 0; k < b.tm->NF; ++k) b.tm->AMOD[k] = 0.0f;
  // Integration and both filters are switched on, so a NaN arising from either would fail the
  // comparisons with zero.
  b.Synthesise(1, 5.0f, 4, 0.1f, -2);
  for (int32_t j = 0; j < b.tm->NPT; ++j) ASSERT_EQ(b.THOUT[j], 0.0f);
  EXPECT_EQ(b.PEAK, 0.0f);
}

TEST(PeakAbsolute, ReturnsLargestMagnitudeWhateverItsSignOrRepeats) {
  const std::vector<float> ties = {0.5f, -2.0f, 1.0f, 2.0f, -2.0f, 0.0f};
  EXPECT_EQ(PeakAbsolute(ties.data(), 6), 2.0f);
  const std::vector<float> zeros(5, 0.0f);
  EXPECT_EQ(PeakAbsolute(zeros.data(), 5), 0.0f);
  const std::vector<float> negative_zeros(3, -0.0f);
  // -0.0 compares equal to 0.0, so only the sign bit can tell them apart.
  EXPECT_FALSE(std::signbit(PeakAbsolute(negative_zeros.data(), 3)));
}

// The scan of one running peak as written, for comparison.
float OneChainPeak(const std::vector<float>& a) {
  float peak = 0.0f;
  for (const float v : a) {
    // A comparison with NaN is false, so NaN samples are passed over. An empty or all-NaN record
    // returns the starting +0.
    if (std::fabs(v) >= peak) peak = std::fabs(v);
  }
  return peak;
}

TEST(PeakAbsolute, GivesTheBitsOfOneRunningPeakWhereverThePeakAndTheGapsLie) {
  std::mt19937 random(31);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Lengths from 0 to 70 take in the empty record and many different remainders for a scan that
  // works in blocks.
  for (size_t n = 0; n <= 70; ++n) {
    for (int variant = 0; variant < 4; ++variant) {
      std::vector<float> a(n);
      for (float& v : a) v = noise(random);
      if (n > 0 && variant == 1) a[random() % n] = nan;                            // skipped
      if (n > 0 && variant == 2) a[random() % n] = -inf;                           // the peak
      if (n > 0 && variant == 3) a[n - 1] = 1e3f * (random() % 2 ? 1.0f : -1.0f);  // in the tail
      const float got = PeakAbsolute(a.data(), static_cast<int32_t>(n));
      const float want = OneChainPeak(a);
      // Comparing bit patterns also separates +0 from -0, which EXPECT_EQ on floats would not.
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
          << n << " samples, variant " << variant;
    }
  }
  std::vector<float> all_nan(20, nan);
  EXPECT_EQ(PeakAbsolute(all_nan.data(), 20), 0.0f);
}

}  // namespace
}  // namespace rvtmatch

namespace rvtmatch {
namespace {

// Cumulative trapezoidal integral of x (per sample step DT), from 0.
std::vector<double> CumulativeTrapezoid(const std::vector<float>& x, double DT) {
  // The result has the length of x and starts at 0. Samples 0, 2, 2 at DT = 0.01 give 0, 0.01,
  // 0.03.
  std::vector<double> y(x.size(), 0.0);
  for (size_t j = 1; j < x.size(); ++j) {
    y[j] = y[j - 1] + 0.5 * DT * (double{x[j - 1]} + double{x[j]});
  }
  return y;
}

// The trapezoidal rule integrates the band below 1/50 of the Nyquist
// frequency to about (π/50)²/12 ≈ 3e-4 of the amplitude; 1e-3 of the peak
// leaves room for single-precision synthesis and still fails a sign error by
// a factor of about two thousand.
constexpr double kIntegralOfPeak = 1e-3;

TEST(TIMESynthesis, VelocityIsTheIntegralOfTheAccelerationAndDisplacementOfTheVelocity) {
  TimeBlocks b(12, 0.01f);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> phase(-3.14159f, 3.14159f);
  for (int32_t i = 1; i <= b.tm->NF; ++i) {
    const float phi = phase(random);
    b.PHCOS[i - 1] = std::cos(phi);
    b.PHSIN[i - 1] = std::sin(phi);
    // A smooth band from 0.1 to 1 Hz (Nyquist 50 Hz), nothing above.
    const float f = b.tm->FBIN[i - 1];
    // The bin spacing is 1/40.96 s, about 0.0244 Hz, so the band holds entries 5 to 40.
    b.tm->AMOD[i - 1] = (f >= 0.1f && f <= 1.0f) ? 0.05f : 0.0f;
  }
  std::vector<std::vector<float>> records;
  for (int32_t K : {0, 1, 2}) {
    b.Synthesise(K);
    // THOUT is overwritten by the next synthesis, so the record is copied out. All three records
    // share one set of moduli and phases, without which they would not be integrals of each other.
    records.emplace_back(b.THOUT.begin(), b.THOUT.begin() + b.tm->NPT);
  }
  const double DT = double{b.tm->DT};
  for (int32_t K : {1, 2}) {
    const std::vector<double> integral = CumulativeTrapezoid(records[K - 1], DT);
    const std::vector<float>& synthesis = records[K];
    double peak = 0.0;
    for (const float x : synthesis) peak = std::max(peak, std::fabs(double{x}));
    // If the records were all zero, the comparison below would pass without testing anything.
    ASSERT_GT(peak, 0.0);
    // The periodic synthesis starts where the record is, not at rest.
    const double start = double{synthesis[0]};
    for (size_t j = 0; j < synthesis.size(); ++j) {
      ASSERT_NEAR(double{synthesis[j]} - start, integral[j], kIntegralOfPeak * peak)
          << "K " << K << " sample " << j;
    }
  }
}

}  // namespace
}  // namespace rvtmatch
