#include "timedomain/tditer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/kernel_path.h"
#include "timedomain/baseline.h"
#include "timedomain/spect.h"
#include "timedomain/time.h"

namespace rvtmatch {
namespace {

// A small but complete time-domain stage: 512 bins at 0.02 s, an enveloped
// noise seed, a Fourier spectrum linear in frequency on the fine grid, and
// ten list entries (eight oscillators between 0.5 and 12 Hz).
class TimeDomainStage : public ::testing::Test {
 protected:
  void SetUp() override {
    tm->NP2 = 9;
    tm->NPT = 512;
    tm->NPT2 = 514;
    tm->NF = 257;
    tm->DT = 0.02f;
    tm->NPIA = 400;
    std::mt19937 gen(2024u);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (int32_t i = 0; i < tm->NPIA; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(tm->NPIA);
      tm->ACC[static_cast<size_t>(i)] = noise(gen) * std::sin(3.1415927f * t);
    }
    for (int32_t j = 0; j < NGRID; ++j) {
      const auto idx = static_cast<size_t>(j);
      bl->FGRID[idx] = 0.0001f + 0.005f * static_cast<float>(j);
      bl->FASG[idx] = FasgAt(bl->FGRID[idx]);
      bl->SPRATG[idx] = 1.25f;
    }
    const std::vector<float> freqs = {0.2f, 0.3f, 0.5f, 0.8f, 1.2f, 2.0f, 3.0f, 5.0f, 8.0f, 12.0f};
    sp.DAMP = 0.05f;
    sp.NFREQ = static_cast<int32_t>(freqs.size());
    for (int32_t k = 1; k <= sp.NFREQ; ++k) {
      const auto idx = static_cast<size_t>(k - 1);
      fl->FREQ[idx] = freqs[idx];
      fl->SPRAT[idx] = k <= 2 ? 1.0f : 0.9f + 0.05f * static_cast<float>(k);
      fl->FAS[idx] = 0.01f * static_cast<float>(k);
      fl->TSV[idx] = 0.2f;
      if (k >= 3) {
        sp.OMEGA[idx] = pi.TWOPI * freqs[idx];
        sp.PERIOD[idx] = 1.0f / freqs[idx];
      }
    }
    in = TdInputs{1, 0, 1, 0.0f, 0.15f, 0.09765625f, 0.09765625f, 0.0f, 0.0f, 0, 0};
  }

  static float FasgAt(float f) { return 0.002f + 0.001f * f; }

  void Iterate() {
    TreatmentChain none;
    TimeDomainIteration(in, sp, *fl, *tm, *bl, pi, *work, none, PKA, warn);
  }

  // SPECT of the record left in THOUT, for comparison with PAA and PRV.
  void ResponseOfOutput(std::vector<float>& PAA, std::vector<float>& PRV) const {
    PAA.assign(kMaxFreq, 0.0f);
    PRV.assign(kMaxFreq, 0.0f);
    SPECT(sp, tm->NPT, tm->DT, bl->THOUT.data(), PAA.data(), PRV.data());
  }

  TdInputs in{};
  SPDATA sp;
  PIDATA pi;
  std::unique_ptr<FREQLIST> fl = std::make_unique<FREQLIST>();
  std::unique_ptr<TMDATA> tm = std::make_unique<TMDATA>();
  std::unique_ptr<BLANK> bl = std::make_unique<BLANK>();
  std::unique_ptr<TimeWork> work = std::make_unique<TimeWork>();
  float PKA = -1.0f;
  TdWarnings warn;
};

// One product rounded to float, then one more (the scale factor).
constexpr float kTwoRoundingsRel = 2.5e-7f;
// The filter gain carries the single-precision rounding of the poles and the
// products (see the BWORTH tests) on top of two products.
constexpr double kFilterGainRel = 4e-6;

TEST_F(TimeDomainStage, SinglePassAppliesRatiosAndFilterGainAndKeepsRatios) {
  in.FC1 = 4.0f;
  in.NF1 = 4;  // low-pass
  in.FC2 = 0.4f;
  in.NF2 = -2;  // high-pass
  const FREQLIST before = *fl;
  Iterate();
  for (int32_t k = 1; k <= sp.NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    EXPECT_EQ(fl->SPRAT[idx], before.SPRAT[idx]) << "k " << k;
    if (k <= 2) {
      EXPECT_EQ(fl->FAS[idx], before.FAS[idx]) << "k " << k;
      continue;
    }
    const double f = fl->FREQ[idx];
    const double gain =
        1.0 / std::sqrt(1.0 + std::pow(f / 4.0, 8.0)) / std::sqrt(1.0 + std::pow(0.4 / f, 4.0));
    const double expected = double{before.FAS[idx]} * double{before.SPRAT[idx]} * gain;
    EXPECT_NEAR(double{fl->FAS[idx]} / expected, 1.0, kFilterGainRel) << "k " << k;
  }
  EXPECT_TRUE(warn.zero_response_entries.empty());
  EXPECT_FALSE(warn.zero_peak);
}

TEST_F(TimeDomainStage, BinsAndModulusComeFromTheCorrectedFineGrid) {
  Iterate();
  for (int32_t j = 0; j < NGRID; j += 997) {
    const auto idx = static_cast<size_t>(j);
    EXPECT_EQ(bl->FASG[idx], FasgAt(bl->FGRID[idx]) * 1.25f) << "grid point " << j + 1;
  }
  // The modulus is the grid spectrum (× 1.25) interpolated at each bin; the
  // grid spectrum is linear, so interpolation reproduces it up to the float
  // rounding of the grid values.
  constexpr float kLinearTableRel = 1e-6f;
  for (int32_t k = 1; k <= tm->NF; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    EXPECT_EQ(tm->FBIN[idx], static_cast<float>(k) * 0.09765625f) << "bin " << k;
    const float expected = FasgAt(tm->FBIN[idx]) * 1.25f;
    EXPECT_NEAR(tm->AMOD[idx], expected, kLinearTableRel * expected) << "bin " << k;
  }
}

TEST_F(TimeDomainStage, NoRandomVibrationIterationLeavesTheGridAlone) {
  in.NIT1 = 0;
  Iterate();
  EXPECT_EQ(bl->FASG[100], FasgAt(bl->FGRID[100]));
}

TEST_F(TimeDomainStage, LastRecordIsFilteredAndItsResponseIsReported) {
  in.FC1 = 3.0f;
  in.NF1 = 6;
  Iterate();
  std::vector<float> PAA, PRV;
  ResponseOfOutput(PAA, PRV);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    EXPECT_EQ(fl->PAA[static_cast<size_t>(k - 1)], PAA[static_cast<size_t>(k - 1)]) << "k " << k;
    EXPECT_EQ(fl->PRV[static_cast<size_t>(k - 1)], PRV[static_cast<size_t>(k - 1)]) << "k " << k;
  }
  EXPECT_EQ(fl->PAA[0], 0.0f);
  EXPECT_EQ(PKA, PeakAbsolute(bl->THOUT.data(), tm->NPT)) << "FACTA = 0: as synthesised";

  // The same synthesis, filtered, from the modulus the pass used.
  std::vector<float> again(MAXT);
  float peak = 0.0f;
  TIME(0, in.FC1, in.NF1, in.FC2, in.NF2, *tm, pi, bl->PHCOS.data(), bl->PHSIN.data(), again.data(),
       peak, *work);
  for (int32_t j = 0; j < tm->NPT; ++j)
    ASSERT_EQ(bl->THOUT[static_cast<size_t>(j)], again[static_cast<size_t>(j)]);
}

TEST_F(TimeDomainStage, NormalizingFactorSetsThePeak) {
  struct Case {
    float FACTA, expected;
  };
  for (const Case c : {Case{0.3f, 0.3f}, {-1.0f, 0.15f}}) {
    SetUp();
    in.FACTA = c.FACTA;
    Iterate();
    EXPECT_EQ(PKA, c.expected) << "FACTA " << c.FACTA;
    EXPECT_NEAR(PeakAbsolute(bl->THOUT.data(), tm->NPT), c.expected, c.expected * kTwoRoundingsRel)
        << "FACTA " << c.FACTA;
  }
}

TEST_F(TimeDomainStage, RatiosAfterTheLastPassAreTargetOverResponseOfTheOutput) {
  for (int32_t NTARG : {5, -5}) {
    SetUp();
    in.NIT2 = 2;
    in.NTARG = NTARG;
    in.FACTA = 0.25f;
    Iterate();
    std::vector<float> PAA, PRV;
    ResponseOfOutput(PAA, PRV);
    const auto& response = NTARG > 0 ? PAA : PRV;
    for (int32_t k = 3; k <= sp.NFREQ; ++k) {
      const auto idx = static_cast<size_t>(k - 1);
      EXPECT_EQ(fl->SPRAT[idx], fl->TSV[idx] / response[idx]) << "NTARG " << NTARG << " k " << k;
    }
    EXPECT_EQ(fl->SPRAT[0], 1.0f);
    EXPECT_EQ(fl->SPRAT[1], 1.0f);
  }
}

TEST_F(TimeDomainStage, CorrectionsBringTheResponseTowardTheTarget) {
  // An unfiltered, unnormalised record: every correction rescales the
  // modulus by target/response, so the worst ratio moves toward 1 (measured
  // 0.39 → 0.03 in log). The last oscillator is left out: its frequency ends
  // the list, where the interpolated correction is 1 by definition.
  auto worst_log_ratio = [&](int32_t NIT2) {
    SetUp();
    in.NIT2 = NIT2;
    Iterate();
    double worst = 0.0;
    for (int32_t k = 3; k < sp.NFREQ; ++k) {
      worst = std::max(worst, std::fabs(std::log(double{fl->SPRAT[static_cast<size_t>(k - 1)]})));
    }
    return worst;
  };
  const double one = worst_log_ratio(1);
  const double four = worst_log_ratio(4);
  EXPECT_LT(four, 0.25 * one) << "after 1 pass " << one << ", after 4 passes " << four;
}

TEST_F(TimeDomainStage, ZeroResponseKeepsRatioOneAndZeroPeakKeepsRecord) {
  for (int32_t j = 0; j < NGRID; ++j) bl->FASG[static_cast<size_t>(j)] = 0.0f;
  in.NIT2 = 1;
  in.FACTA = 0.3f;
  Iterate();
  EXPECT_TRUE(warn.zero_peak);
  EXPECT_EQ(PKA, 0.0f);
  EXPECT_EQ(PeakAbsolute(bl->THOUT.data(), tm->NPT), 0.0f);
  std::vector<int32_t> all;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    all.push_back(k);
    EXPECT_EQ(fl->SPRAT[static_cast<size_t>(k - 1)], 1.0f) << "k " << k;
  }
  EXPECT_EQ(warn.zero_response_entries, all) << "each entry listed once over both passes";
}

// A treatment that notes each point the passes call it at, and doubles
// the output record at its finish.
class NotingTreatment : public RecordTreatment {
 public:
  explicit NotingTreatment(std::vector<std::string>& log) : log_(log) {}
  void Begin(PassRecords, TimeWork&) override { log_.push_back("begin"); }
  void Synthesised(PassRecords, bool output) override {
    log_.push_back(output ? "output" : "synthesis");
  }
  void Finish(PassRecords records, const PassOscillators&) override {
    const PassRecord& r = records[0];
    log_.push_back("finish");
    for (int32_t j = 0; j < r.tm.NPT; ++j) r.THOUT[j] *= 2.0f;
    finished_peak = PeakAbsolute(r.THOUT, r.tm.NPT);
  }
  bool Normalised(PassRecords records, float s) override {
    const PassRecord& r = records[0];
    log_.push_back("normalised");
    scale = s;
    normalised_peak = PeakAbsolute(r.THOUT, r.tm.NPT);
    return false;
  }
  void Corrected(PassRecords, int32_t IT, const PIDATA&, TimeWork&) override {
    log_.push_back("corrected " + std::to_string(IT));
  }
  float finished_peak = 0.0f, normalised_peak = 0.0f, scale = 0.0f;

 private:
  std::vector<std::string>& log_;
};

TEST_F(TimeDomainStage, TreatmentsAreCalledAtTheirPointsAndTheirFinishIsWhatIsNormalised) {
  in.NIT2 = 2;
  in.FACTA = 0.3f;
  std::vector<std::string> log;
  auto noting = std::make_unique<NotingTreatment>(log);
  NotingTreatment& seen = *noting;
  TreatmentChain chain;
  chain.Add(std::move(noting));
  TimeDomainIteration(in, sp, *fl, *tm, *bl, pi, *work, chain, PKA, warn);
  const std::vector<std::string> expected = {"begin",     "synthesis",   "corrected 1",
                                             "synthesis", "corrected 2", "output",
                                             "finish",    "normalised"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(PKA, 0.3f);
  EXPECT_NEAR(seen.normalised_peak, 0.3f, 0.3f * kTwoRoundingsRel);
  EXPECT_EQ(seen.scale, 0.3f / seen.finished_peak) << "the doubled record is the one normalised";
  // The last response is the normalised record's.
  std::vector<float> PAA, PRV;
  ResponseOfOutput(PAA, PRV);
  EXPECT_EQ(fl->PAA[4], PAA[4]);
}

TEST_F(TimeDomainStage, BaselineTreatmentMatchesAndWritesTheRecordAtRest) {
  in.NIT2 = 2;
  in.FACTA = 0.25f;
  const BaselineTreatment* baseline = nullptr;
  TreatmentChain chain = ChainOf({true, false, 0}, in.NIT2, &baseline);
  TimeDomainIteration(in, sp, *fl, *tm, *bl, pi, *work, chain, PKA, warn);
  ASSERT_NE(baseline, nullptr);
  // At rest to the float rounding of the normalised samples (see the
  // corrector's tests).
  constexpr double kRestOfPeak = 1e-5;
  const RestIntegrals rest = IntegrateFromRest(bl->THOUT.data(), tm->NPT, tm->DT);
  EXPECT_LE(std::fabs(rest.end_velocity), kRestOfPeak * rest.peak_velocity);
  EXPECT_LE(std::fabs(rest.end_displacement), kRestOfPeak * rest.peak_displacement);
  EXPECT_EQ(PKA, 0.25f);
  EXPECT_GT(baseline->output_correction().largest_change, 0.0);
  std::vector<float> PAA, PRV;
  ResponseOfOutput(PAA, PRV);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    EXPECT_EQ(fl->PAA[static_cast<size_t>(k - 1)], PAA[static_cast<size_t>(k - 1)]) << "k " << k;
  }
}

TEST_F(TimeDomainStage, SeedCharacterListsTheOutputRecordsOwnFourierAmplitude) {
  in.NIT2 = 1;
  in.FC1 = 6.0f;
  in.NF1 = 4;
  const float design_freq[2] = {0.2f, 12.0f}, design_value[2] = {0.2f, 0.2f};
  TreatmentChoice keep;
  keep.preserve_seed = true;
  keep.design = {design_freq, design_value, 2};
  TreatmentChain chain = ChainOf(keep, in.NIT2);
  TimeDomainIteration(in, sp, *fl, *tm, *bl, pi, *work, chain, PKA, warn);
  // DT·|X| of the record by a direct transform in double on the bins,
  // linear between them at each oscillator.
  const int32_t N = tm->NPT;
  std::vector<double> modulus(static_cast<size_t>(tm->NF));
  for (int32_t k = 0; k < tm->NF; ++k) {
    std::complex<double> X = 0.0;
    for (int32_t j = 0; j < N; ++j) {
      X += double{bl->THOUT[static_cast<size_t>(j)]} *
           std::polar(1.0, -2.0 * 3.141592653589793 * k * j / N);
    }
    modulus[static_cast<size_t>(k)] = double{tm->DT} * std::abs(X);
  }
  const double df = 1.0 / (N * double{tm->DT});
  const double largest = *std::max_element(modulus.begin() + 1, modulus.end());
  // A float transform of 512 samples against the double one (measured 3e-7
  // of the largest modulus), and the float interpolation.
  constexpr double kTransformOfLargest = 3e-6;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const double f = double{fl->FREQ[static_cast<size_t>(k - 1)]};
    const auto bin = static_cast<size_t>(f / df);
    const double t = f / df - static_cast<double>(bin);
    const double expected = (1.0 - t) * modulus[bin] + t * modulus[bin + 1];
    EXPECT_NEAR(double{fl->FAS[static_cast<size_t>(k - 1)]}, expected,
                kTransformOfLargest * largest)
        << "k " << k;
  }
  EXPECT_EQ(PKA, PeakAbsolute(bl->THOUT.data(), N));
}

// Bitwise equality of two float arrays over their first n entries.
template <typename A>
void ExpectSameBits(const A& fast, const A& plain, int32_t n, const char* what) {
  for (int32_t i = 0; i < n; ++i) {
    const auto idx = static_cast<size_t>(i);
    ASSERT_EQ(std::bit_cast<uint32_t>(fast[idx]), std::bit_cast<uint32_t>(plain[idx]))
        << what << "(" << i + 1 << ") " << fast[idx] << " vs " << plain[idx];
  }
}

TEST_F(TimeDomainStage, FastAndStraightforwardKernelsGiveTheSameBits) {
  // Three corrections, both filters and a normalisation: every kernel the
  // path switches (response spectrum with sub-stepped oscillators at 8 and
  // 12 Hz, transform, bin lookups) is used in every role.
  in.NIT2 = 3;
  in.FC1 = 6.0f;
  in.NF1 = 4;
  in.FC2 = 0.3f;
  in.NF2 = -2;
  in.FACTA = 0.2f;
  auto plain_fl = std::make_unique<FREQLIST>(*fl);
  auto plain_tm = std::make_unique<TMDATA>(*tm);
  auto plain_bl = std::make_unique<BLANK>(*bl);
  auto plain_work = std::make_unique<TimeWork>();
  float plain_PKA = -1.0f;
  TdWarnings plain_warn;
  ChooseKernelPath(KernelPath::kStraightforward);
  TreatmentChain none;
  TimeDomainIteration(in, sp, *plain_fl, *plain_tm, *plain_bl, pi, *plain_work, none, plain_PKA,
                      plain_warn);
  ChooseKernelPath(KernelPath::kFast);
  Iterate();

  ExpectSameBits(fl->FAS, plain_fl->FAS, sp.NFREQ, "FAS");
  ExpectSameBits(fl->SPRAT, plain_fl->SPRAT, sp.NFREQ, "SPRAT");
  ExpectSameBits(fl->PAA, plain_fl->PAA, sp.NFREQ, "PAA");
  ExpectSameBits(fl->PRV, plain_fl->PRV, sp.NFREQ, "PRV");
  ExpectSameBits(tm->FBIN, plain_tm->FBIN, tm->NF, "FBIN");
  ExpectSameBits(tm->AMOD, plain_tm->AMOD, tm->NF, "AMOD");
  ExpectSameBits(bl->THOUT, plain_bl->THOUT, tm->NPT, "THOUT");
  ExpectSameBits(bl->PHCOS, plain_bl->PHCOS, tm->NF, "PHCOS");
  ExpectSameBits(bl->PHSIN, plain_bl->PHSIN, tm->NF, "PHSIN");
  EXPECT_EQ(std::bit_cast<uint32_t>(PKA), std::bit_cast<uint32_t>(plain_PKA));
  EXPECT_GT(PKA, 0.0f);
}

}  // namespace
}  // namespace rvtmatch
