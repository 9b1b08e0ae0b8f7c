#include "timedomain/treatment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../support/dense_spectrum.h"
#include "timedomain/baseline.h"
#include "timedomain/seed_envelope.h"
#include "timedomain/time.h"

namespace rvtmatch {
namespace {

constexpr double kPi = 3.141592653589793;

// One record's blocks: 512 samples at 0.02 s (10.24 s), a seed of enveloped
// noise over its first 400 samples and zeros after them, and a record in
// THOUT that is at rest nowhere (a sine of 1.3 Hz on the seed, which ends
// with a velocity and a displacement from rest).
class OneRecord : public ::testing::Test {
 protected:
  static constexpr int32_t kN = 512;
  static constexpr int32_t kSeed = 400;
  static constexpr float kDT = 0.02f;

  void SetUp() override {
    tm->NP2 = 9;
    tm->NPT = kN;
    tm->NPT2 = kN + 2;
    tm->NF = kN / 2 + 1;
    tm->DT = kDT;
    tm->NPIA = kSeed;
    std::mt19937 gen(7u);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (int32_t j = 0; j < kN; ++j) {
      const auto i = static_cast<size_t>(j);
      const float t = static_cast<float>(j) / static_cast<float>(kSeed);
      tm->ACC[i] = j < kSeed ? noise(gen) * std::sin(3.1415927f * t) : 0.0f;
      const double s = static_cast<double>(j) * static_cast<double>(kDT);
      bl->THOUT[i] = tm->ACC[i] + static_cast<float>(0.1 * std::sin(2.0 * kPi * 1.3 * s + 0.7));
    }
    SetBinFrequencies(0.0f, 1.0f / (static_cast<float>(kN) * kDT), *tm);
  }

  PassRecord Record() { return {*tm, bl->PHCOS.data(), bl->PHSIN.data(), bl->THOUT.data()}; }
  std::vector<float> Samples() const { return {bl->THOUT.begin(), bl->THOUT.begin() + kN}; }

  std::unique_ptr<TMDATA> tm = std::make_unique<TMDATA>();
  std::unique_ptr<BLANK> bl = std::make_unique<BLANK>();
  std::unique_ptr<TimeWork> work = std::make_unique<TimeWork>();
  PIDATA pi;
};

// The conditions at rest hold to the float rounding of the corrected
// samples: about 1e-6 of the peaks (see the corrector's own tests), far
// below the 1e-2 that the uncorrected sine ends with.
constexpr double kRestOfPeak = 1e-5;
// The correction's end values are the sums of IntegrateFromRest, formed in
// another order.
constexpr double kSameSumRel = 1e-12;

TEST_F(OneRecord, BaselineLeavesEverySynthesisAtRestAndKeepsOnlyTheOutputsCorrection) {
  const RestIntegrals drift = IntegrateFromRest(bl->THOUT.data(), kN, kDT);
  ASSERT_GT(std::fabs(drift.end_displacement), 1e-2 * drift.peak_displacement)
      << "the fixture must drift";
  const std::vector<float> original = Samples();
  for (const bool output : {false, true}) {
    std::copy(original.begin(), original.end(), bl->THOUT.begin());
    BaselineTreatment baseline;
    PassRecord r = Record();
    baseline.Synthesised({&r, 1}, output);
    const RestIntegrals rest = IntegrateFromRest(bl->THOUT.data(), kN, kDT);
    EXPECT_LE(std::fabs(rest.end_velocity), kRestOfPeak * rest.peak_velocity) << output;
    EXPECT_LE(std::fabs(rest.end_displacement), kRestOfPeak * rest.peak_displacement) << output;
    const BaselineResult& kept = baseline.output_correction();
    const double expected = output ? drift.end_displacement : 0.0;
    EXPECT_NEAR(kept.end_displacement, expected, kSameSumRel * std::fabs(expected)) << output;
    EXPECT_EQ(kept.largest_change > 0.0, output);
  }
}

TEST_F(OneRecord, BaselineRescalesItsCorrectionWithTheNormalisationAndLeavesTheSamples) {
  BaselineTreatment baseline;
  PassRecord r = Record();
  baseline.Synthesised({&r, 1}, true);
  const BaselineResult before = baseline.output_correction();
  const std::vector<float> corrected = Samples();
  EXPECT_FALSE(baseline.Normalised({&r, 1}, 0.5f));
  EXPECT_EQ(Samples(), corrected) << "the normalisation itself scales the record";
  const BaselineResult& after = baseline.output_correction();
  // Halving is exact in binary.
  EXPECT_EQ(after.end_velocity, 0.5 * before.end_velocity);
  EXPECT_EQ(after.end_displacement, 0.5 * before.end_displacement);
  EXPECT_EQ(after.largest_change, 0.5 * before.largest_change);
}

// x as a file prints it with `digits` significant digits, read back.
float AsPrinted(float x, int32_t digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*E", static_cast<int>(digits - 1), static_cast<double>(x));
  return std::strtof(text, nullptr);
}

TEST_F(OneRecord, WrittenDigitsRoundTheRecordToWhatTheFilePrints) {
  for (const int32_t digits : {3, 5}) {
    SetUp();
    const std::vector<float> before = Samples();
    const float peak = PeakAbsolute(before.data(), kN);
    // Error feedback changes a sample by the second difference of rounding
    // errors: at most two units of the last digit printed at the peak.
    const double unit = std::pow(10.0, std::floor(std::log10(peak)) - (digits - 1));
    WrittenDigitsTreatment rounding(digits);
    PassRecord r = Record();
    EXPECT_TRUE(rounding.Normalised({&r, 1}, 1.0f)) << "the samples change: the peak is taken anew";
    for (int32_t j = 0; j < kN; ++j) {
      const auto i = static_cast<size_t>(j);
      ASSERT_EQ(bl->THOUT[i], AsPrinted(bl->THOUT[i], digits)) << "digits " << digits << " j " << j;
      ASSERT_LE(std::fabs(double{bl->THOUT[i]} - double{before[i]}), 2.0 * unit)
          << "digits " << digits << " j " << j;
    }
  }
}

// The modulus DT·|X(k)| of the seed at bins k = 1..NF−1 (0-based k: the
// frequency k/(N·DT)), by a direct transform in double.
std::vector<double> SeedModulus(const TMDATA& tm) {
  std::vector<double> m(static_cast<size_t>(tm.NF - 1));
  for (int32_t k = 1; k < tm.NF; ++k) {
    std::complex<double> X = 0.0;
    for (int32_t j = 0; j < tm.NPT; ++j) {
      const double phase = -2.0 * kPi * static_cast<double>(k) * j / tm.NPT;
      X += static_cast<double>(tm.ACC[static_cast<size_t>(j)]) * std::polar(1.0, phase);
    }
    m[static_cast<size_t>(k - 1)] = static_cast<double>(tm.DT) * std::abs(X);
  }
  return m;
}

// A float transform of 512 samples against the double one, relative to the
// largest modulus (measured 2e-7).
constexpr double kTransformOfLargest = 2e-6;
// Sums of squares of 256 float moduli and one float scale (measured 1e-7).
constexpr double kEnergyRel = 1e-6;

TEST_F(OneRecord, SeedCharacterStartsFromTheSeedsModulusAtTheModelsEnergy) {
  double model = 0.0;
  for (int32_t k = 0; k < tm->NF - 1; ++k) {
    const float m = 0.002f + 0.0001f * static_cast<float>(k);
    tm->AMOD[static_cast<size_t>(k)] = m;
    model += double{m} * double{m};
  }
  const std::vector<double> seed = SeedModulus(*tm);
  double seed_energy = 0.0;
  for (const double m : seed) seed_energy += m * m;
  const double scale = std::sqrt(model / seed_energy);

  SeedCharacterTreatment keep({}, {}, 2, nullptr);
  PassRecord r = Record();
  keep.Begin({&r, 1}, *work);
  const double largest = *std::max_element(seed.begin(), seed.end()) * scale;
  double energy = 0.0;
  for (int32_t k = 0; k < tm->NF - 1; ++k) {
    const double m = double{tm->AMOD[static_cast<size_t>(k)]};
    energy += m * m;
    ASSERT_NEAR(m, scale * seed[static_cast<size_t>(k)], kTransformOfLargest * largest) << k;
  }
  EXPECT_NEAR(energy / model, 1.0, kEnergyRel);
}

// The share of a record's energy in the samples after the seed has ended
// (seed zero there), a second clear of its last sample.
double TailShare(const float A[]) {
  double tail = 0.0, all = 0.0;
  for (int32_t j = 0; j < 512; ++j) {
    const double e = double{A[j]} * double{A[j]};
    all += e;
    if (j >= 400 + 50) tail += e;
  }
  return tail / all;
}

TEST_F(OneRecord, SeedCharacterReshapesTheCorrectedRecordToTheSeedsEnvelopeBetweenPasses) {
  // The corrected modulus: the seed's own, rough from bin to bin, on the
  // seed's phase. Its synthesis spreads energy into the quiet end (half the
  // record away), which the reshaping takes back out.
  TakeModulusAndPhase(tm->ACC.data(), *tm, bl->PHCOS.data(), bl->PHSIN.data(), *work);
  for (int32_t k = 0; k < tm->NF - 1; ++k) {
    tm->AMOD[static_cast<size_t>(k)] *= k % 2 == 0 ? 0.5f : 1.5f;
  }
  std::vector<float> plain(MAXT);
  float peak = 0.0f;
  TIME(0, 0.0f, 0, 0.0f, 0, *tm, pi, bl->PHCOS.data(), bl->PHSIN.data(), plain.data(), peak, *work);
  ASSERT_GT(TailShare(plain.data()), 1e-3) << "the fixture must spread";

  const int32_t NIT2 = 2;
  SeedCharacterTreatment keep({}, {}, NIT2, nullptr);
  PassRecord r = Record();
  const auto before = std::make_unique<TMDATA>(*tm);
  keep.Corrected({&r, 1}, NIT2 + 1, pi, *work);
  EXPECT_EQ(tm->AMOD, before->AMOD) << "no reshaping after the passes that match";
  keep.Corrected({&r, 1}, NIT2, pi, *work);
  EXPECT_LT(TailShare(bl->THOUT.data()), 1e-5);
  // The reshaped record's modulus and phase are the next pass's: they
  // synthesise it again, but for its mean (the synthesis has none), to the
  // rounding of two float transforms.
  std::vector<float> again(MAXT);
  TIME(0, 0.0f, 0, 0.0f, 0, *tm, pi, bl->PHCOS.data(), bl->PHSIN.data(), again.data(), peak, *work);
  double mean = 0.0;
  for (int32_t j = 0; j < kN; ++j) mean += double{bl->THOUT[static_cast<size_t>(j)]};
  mean /= kN;
  const double largest = double{PeakAbsolute(bl->THOUT.data(), kN)};
  for (int32_t j = 0; j < kN; ++j) {
    ASSERT_NEAR(double{again[static_cast<size_t>(j)]},
                double{bl->THOUT[static_cast<size_t>(j)]} - mean, kTransformOfLargest * largest)
        << j;
  }
}

// The oscillators of the match: 0.8 to 5 Hz at 5 % damping, inside the band
// that the wavelets adjust on a 10.24 s record at 0.02 s, with a flat
// target of 0.3 g.
struct Oscillators {
  Oscillators() {
    const std::vector<float> freqs = {0.2f, 0.3f, 0.8f, 1.2f, 2.0f, 3.0f, 5.0f};
    sp.DAMP = 0.05f;
    sp.NFREQ = static_cast<int32_t>(freqs.size());
    for (int32_t k = 1; k <= sp.NFREQ; ++k) {
      const auto i = static_cast<size_t>(k - 1);
      fl->FREQ[i] = freqs[i];
      fl->TSV[i] = 0.3f;
      sp.OMEGA[i] = pi.TWOPI * freqs[i];
      sp.PERIOD[i] = 1.0f / freqs[i];
    }
  }
  SPDATA sp;
  PIDATA pi;
  std::unique_ptr<FREQLIST> fl = std::make_unique<FREQLIST>();
  const float design_freq[2] = {0.5f, 12.0f};
  const float design_value[2] = {0.3f, 0.3f};
};

// The root mean square of ln(PSA/target) at 100 points a decade over 1 to
// 4 Hz, by an oscillator of the test's own.
double Misfit(const float A[], int32_t N, float DT) {
  const std::vector<double> a(A, A + N);
  double sum = 0.0;
  const std::vector<double> grid = testing::DecadeGrid(1.0, 4.0, 100.0);
  for (const double f : grid) {
    const double r = std::log(testing::PseudoAcceleration(a, DT, f, 0.05) / 0.3);
    sum += r * r;
  }
  return std::sqrt(sum / static_cast<double>(grid.size()));
}

TEST_F(OneRecord, SeedCharacterFinishesTheOutputByWaveletsOnlyAfterMatchingPasses) {
  const Oscillators osc;
  const DesignSpectrum design{osc.design_freq, osc.design_value, 2};
  const PassOscillators list{osc.sp, *osc.fl, 1};
  const std::vector<float> synthesised = Samples();
  SeedCharacterTreatment no_passes(design, {}, 0, nullptr);
  PassRecord r = Record();
  no_passes.Finish({&r, 1}, list);
  EXPECT_EQ(Samples(), synthesised) << "NIT2 = 0: nothing was matched, nothing is finished";

  const double before = Misfit(bl->THOUT.data(), kN, kDT);
  SeedCharacterTreatment finish(design, {}, 1, nullptr);
  finish.Finish({&r, 1}, list);
  const double after = Misfit(bl->THOUT.data(), kN, kDT);
  // Measured 0.42 before and 0.020 after.
  EXPECT_LT(after, 0.1) << "before " << before;
  EXPECT_GT(before, 0.3);
}

TEST_F(OneRecord, SeedCharactersWaveletFinishLeavesTheRecordAtRestWhenSettled) {
  const Oscillators osc;
  const DesignSpectrum design{osc.design_freq, osc.design_value, 2};
  BaselineTreatment baseline;
  PassRecord r = Record();
  baseline.Synthesised({&r, 1}, true);
  SeedCharacterTreatment finish(design, {}, 1, &baseline.corrector());
  finish.Finish({&r, 1}, {osc.sp, *osc.fl, 1});
  const RestIntegrals rest = IntegrateFromRest(bl->THOUT.data(), kN, kDT);
  EXPECT_LE(std::fabs(rest.end_velocity), kRestOfPeak * rest.peak_velocity);
  EXPECT_LE(std::fabs(rest.end_displacement), kRestOfPeak * rest.peak_displacement);
}

TEST_F(OneRecord, EachRecordOfAPairIsTreatedAsItWouldBeAlone) {
  // The second record: the first's seed reversed in time, and its own
  // synthesis; both start from the seed's modulus and phase.
  auto tm2 = std::make_unique<TMDATA>(*tm);
  auto bl2 = std::make_unique<BLANK>(*bl);
  for (int32_t j = 0; j < kSeed; ++j) {
    tm2->ACC[static_cast<size_t>(j)] = tm->ACC[static_cast<size_t>(kSeed - 1 - j)];
  }
  for (int32_t j = 0; j < kN; ++j) bl2->THOUT[static_cast<size_t>(j)] *= -0.5f;
  for (auto [t, b] : {std::pair{tm.get(), bl.get()}, std::pair{tm2.get(), bl2.get()}}) {
    TakeModulusAndPhase(t->ACC.data(), *t, b->PHCOS.data(), b->PHSIN.data(), *work);
  }
  const Oscillators osc;
  const DesignSpectrum design{osc.design_freq, osc.design_value, 2};
  using Step = void (*)(RecordTreatment&, PassRecords, const Oscillators&, TimeWork&);
  struct Case {
    const char* name;
    std::unique_ptr<RecordTreatment> (*make)(const DesignSpectrum&);
    Step step;
  };
  const Case cases[] = {
      {"baseline",
       [](const DesignSpectrum&) -> std::unique_ptr<RecordTreatment> {
         return std::make_unique<BaselineTreatment>();
       },
       [](RecordTreatment& t, PassRecords r, const Oscillators&, TimeWork&) {
         t.Synthesised(r, true);
       }},
      {"digits",
       [](const DesignSpectrum&) -> std::unique_ptr<RecordTreatment> {
         return std::make_unique<WrittenDigitsTreatment>(5);
       },
       [](RecordTreatment& t, PassRecords r, const Oscillators&, TimeWork&) {
         t.Normalised(r, 1.0f);
       }},
      {"seed's modulus",
       [](const DesignSpectrum& d) -> std::unique_ptr<RecordTreatment> {
         return std::make_unique<SeedCharacterTreatment>(d, DenseMatchAim{}, 2, nullptr);
       },
       [](RecordTreatment& t, PassRecords r, const Oscillators&, TimeWork& w) { t.Begin(r, w); }},
      {"seed's envelope",
       [](const DesignSpectrum& d) -> std::unique_ptr<RecordTreatment> {
         return std::make_unique<SeedCharacterTreatment>(d, DenseMatchAim{}, 2, nullptr);
       },
       [](RecordTreatment& t, PassRecords r, const Oscillators& o, TimeWork& w) {
         t.Corrected(r, 1, o.pi, w);
       }},
      {"wavelet finish",
       [](const DesignSpectrum& d) -> std::unique_ptr<RecordTreatment> {
         return std::make_unique<SeedCharacterTreatment>(d, DenseMatchAim{}, 2, nullptr);
       },
       [](RecordTreatment& t, PassRecords r, const Oscillators& o, TimeWork&) {
         t.Finish(r, {o.sp, *o.fl, 1});
       }},
  };
  for (const Case& c : cases) {
    auto together1 = std::make_unique<TMDATA>(*tm), together2 = std::make_unique<TMDATA>(*tm2);
    auto both1 = std::make_unique<BLANK>(*bl), both2 = std::make_unique<BLANK>(*bl2);
    PassRecord two[2] = {
        {*together1, both1->PHCOS.data(), both1->PHSIN.data(), both1->THOUT.data()},
        {*together2, both2->PHCOS.data(), both2->PHSIN.data(), both2->THOUT.data()}};
    c.step(*c.make(design), {two, 2}, osc, *work);
    for (int which = 0; which < 2; ++which) {
      auto alone_tm = std::make_unique<TMDATA>(which == 0 ? *tm : *tm2);
      auto alone_bl = std::make_unique<BLANK>(which == 0 ? *bl : *bl2);
      PassRecord alone{*alone_tm, alone_bl->PHCOS.data(), alone_bl->PHSIN.data(),
                       alone_bl->THOUT.data()};
      c.step(*c.make(design), {&alone, 1}, osc, *work);
      const BLANK& both = which == 0 ? *both1 : *both2;
      const TMDATA& both_tm = which == 0 ? *together1 : *together2;
      EXPECT_EQ(both.THOUT, alone_bl->THOUT) << c.name << ", record " << which + 1;
      EXPECT_EQ(both_tm.AMOD, alone_tm->AMOD) << c.name << ", record " << which + 1;
    }
  }
}

TEST_F(OneRecord, BaselineKeepsEachOutputRecordsOwnCorrection) {
  auto tm2 = std::make_unique<TMDATA>(*tm);
  auto bl2 = std::make_unique<BLANK>(*bl);
  for (int32_t j = 0; j < kN; ++j) bl2->THOUT[static_cast<size_t>(j)] *= -0.5f;
  const double end1 = IntegrateFromRest(bl->THOUT.data(), kN, kDT).end_displacement;
  const double end2 = IntegrateFromRest(bl2->THOUT.data(), kN, kDT).end_displacement;
  PassRecord two[2] = {Record(), {*tm2, bl2->PHCOS.data(), bl2->PHSIN.data(), bl2->THOUT.data()}};
  BaselineTreatment baseline;
  baseline.Synthesised({two, 2}, true);
  EXPECT_NEAR(baseline.output_correction(0).end_displacement, end1, kSameSumRel * std::fabs(end1));
  EXPECT_NEAR(baseline.output_correction(1).end_displacement, end2, kSameSumRel * std::fabs(end2));
}

TEST(ChainOf, HoldsTheTreatmentsAskedForInTheirOrder) {
  struct Case {
    const char* name;
    TreatmentChoice choice;
    bool rest, rounded, reshaped;
  };
  const Case cases[] = {
      {"none", {}, false, false, false},
      {"digits alone", {false, false, 5}, false, false, false},
      {"baseline", {true, false, 0}, true, false, false},
      {"baseline and digits", {true, false, 5}, true, true, false},
      {"seed", {false, true, 5}, false, false, true},
      {"all", {true, true, 5}, true, true, true},
  };
  for (const Case& c : cases) {
    auto tm = std::make_unique<TMDATA>();
    tm->NPT = 256;
    tm->DT = 0.01f;
    std::vector<float> a(256);
    std::mt19937 gen(3u);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (float& x : a) x = 0.0123457f + noise(gen);
    PassRecord r{*tm, nullptr, nullptr, a.data()};
    const BaselineTreatment* baseline = nullptr;
    TreatmentChain chain = ChainOf(c.choice, 0, &baseline);
    EXPECT_EQ(baseline != nullptr, c.rest) << c.name;
    chain.Synthesised({&r, 1}, true);
    const RestIntegrals rest = IntegrateFromRest(a.data(), 256, 0.01f);
    EXPECT_EQ(std::fabs(rest.end_displacement) <= kRestOfPeak * rest.peak_displacement, c.rest)
        << c.name;
    EXPECT_EQ(chain.Normalised({&r, 1}, 1.0f), c.rounded) << c.name;
    EXPECT_EQ(a[3] == AsPrinted(a[3], 5), c.rounded) << c.name;
    EXPECT_EQ(chain.ReshapesRecord(), c.reshaped) << c.name;
  }
}

}  // namespace
}  // namespace rvtmatch
