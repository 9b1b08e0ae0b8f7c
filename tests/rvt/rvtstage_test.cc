/*
 * Drives the stage through its order of calls (set-up, pass, ratio update) on a realistic scenario
 * and checks what each step writes into the shared run context. A pass multiplies the spectra by
 * the current ratios and computes the responses; an update divides a design spectrum by those
 * responses to form the ratios for the next pass. Entries are numbered from 1, so entry i sits at
 * index i − 1; entries 1 and 2 are ground acceleration and velocity, and oscillators start at 3.
 * Further tests require the fast and the straightforward kernels to agree bit for bit.
 */
#include "rvt/rvtstage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/kernel_path.h"
#include "model/brune.h"
#include "rvt/scenario.h"

namespace rvtmatch {
namespace {

// Holds a fresh scenario for each test, since set-up, passes and updates all write into it. Set-up
// is left to the test, so that inputs can be altered before it runs.
class RvtStage : public ::testing::Test {
 protected:
  void SetUp() override { run_ = rvt_test::MakeScenario(); }

  void SetUpStage() {
    RunContext& r = *run_;
    RvtSetup(r.fadata, r.smdata, r.amdata, r.pidata, r.spdata, r.list, r.blank);
  }
  // A duration other than the scenario's changes the counts of crossings and extrema, which decide
  // the flags.
  void Pass(float DRVT) {
    RunContext& r = *run_;
    RvtPass(r.spdata, DRVT, r.pidata.TWOPI, r.list, r.blank, r.fnx, peaks_);
  }
  void Pass() { Pass(run_->main.DRVT); }
  void Update(int32_t NTARG) {
    RvtUpdateRatios(run_->spdata, NTARG, run_->list, run_->blank, zero_entries_);
  }
  // A design spectrum `factor` times the current response, as SA or SV.
  void TargetTimes(float factor, bool as_sa) {
    // Needs a pass first: set-up zeroes the responses, and the target would be zero too.
    FREQLIST& fl = run_->list;
    for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) {
      fl.TSV[i - 1] = factor * (as_sa ? fl.RSA[i - 1] : fl.RSV[i - 1]);
    }
  }

  std::unique_ptr<RunContext> run_;
  PEAKS peaks_;
  std::vector<int32_t> zero_entries_;
};

TEST_F(RvtStage, SetupInitialisesTheListAndTheGrid) {
  FREQLIST& fl = run_->list;
  const SPDATA& sp = run_->spdata;
  // Stale values that set-up has to overwrite. TSV is input, so its 0.25 has to survive.
  fl.FLAG.fill('*');
  fl.SPRAT.fill(7.0f);
  fl.RSA.fill(7.0f);
  fl.TSV.fill(0.25f);
  SetUpStage();
  for (int32_t i = 1; i <= sp.NFREQ; ++i) {
    EXPECT_EQ(fl.FLAG[i - 1], ' ');
    EXPECT_EQ(fl.SPRAT[i - 1], 1.0f);
    EXPECT_EQ(fl.RSA[i - 1], 0.0f);
    EXPECT_EQ(fl.RSV[i - 1], 0.0f);
    EXPECT_EQ(fl.TSV[i - 1], 0.25f);
  }
  // The ground-motion entries have no oscillator frequency, hence no period and no amplitude of
  // their own.
  for (int32_t i : {1, 2}) {
    EXPECT_EQ(sp.PERIOD[i - 1], 0.0f);
    EXPECT_EQ(fl.FAS[i - 1], 0.0f);
  }
  const int32_t last = sp.NFREQ;
  EXPECT_EQ(sp.OMEGA[last - 1], 6.2831855f * 100.0f);
  EXPECT_EQ(sp.PERIOD[last - 1], 0.01f);
  float fas = 0.0f;
  // The stored amplitude must have the very bits of a direct call of the model at the same
  // frequency.
  BRUNE(run_->fadata, run_->smdata, run_->amdata, run_->pidata, 1, 1, &fl.FREQ[last - 1], &fas);
  EXPECT_EQ(fl.FAS[last - 1], fas);

  const BLANK& bl = run_->blank;
  EXPECT_EQ(bl.FGRID[0], 0.0001f);
  // Index 2000 is 0.0001 + 2000 · 0.005 Hz.
  EXPECT_EQ(bl.FGRID[2000], 10.0001f);
  EXPECT_EQ(bl.FGRID[NGRID - 1], 149.9951f);
  // The product is formed in double from the decimal frequency and rounded once; starting from the
  // rounded FGRID value could change the last bit.
  EXPECT_EQ(bl.WGRID[2000], static_cast<float>(10.0001 * static_cast<double>(6.2831855f)));
  EXPECT_EQ(bl.SPRATG[NGRID - 1], 1.0f);
  BRUNE(run_->fadata, run_->smdata, run_->amdata, run_->pidata, 1, 1, &bl.FGRID[2000], &fas);
  EXPECT_EQ(bl.FASG[2000], fas);
}

TEST_F(RvtStage, APassWithoutMatchingLeavesEveryRatioAndSpectrumAsSetUp) {
  SetUpStage();
  // These are copies; references would compare the spectra with themselves after the pass.
  const auto fas = run_->list.FAS;
  const auto fasg = run_->blank.FASG;
  Pass();
  for (int32_t i = 1; i <= run_->spdata.NFREQ; ++i) EXPECT_EQ(run_->list.SPRAT[i - 1], 1.0f);
  for (float r : run_->blank.SPRATG) EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(run_->list.FAS, fas);
  EXPECT_EQ(run_->blank.FASG, fasg);
}

TEST_F(RvtStage, APassRescalesBothSpectraByTheirRatiosFirst) {
  SetUpStage();
  FREQLIST& fl = run_->list;
  BLANK& bl = run_->blank;
  const auto fas = fl.FAS;
  const auto fasg = bl.FASG;
  // Neighbouring ratios differ (1, 1.25, 1.5 on the grid; 0.5 to 0.8 in the list), so a ratio
  // applied to the wrong point shows up.
  for (int32_t k = 0; k < NGRID; ++k) bl.SPRATG[k] = 1.0f + 0.25f * static_cast<float>(k % 3);
  for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) fl.SPRAT[i - 1] = 0.5f + 0.1f * (i % 4);
  Pass();
  for (int32_t k = 0; k < NGRID; ++k) EXPECT_EQ(bl.FASG[k], fasg[k] * bl.SPRATG[k]);
  for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) {
    EXPECT_EQ(fl.FAS[i - 1], fas[i - 1] * fl.SPRAT[i - 1]);
  }
}

TEST_F(RvtStage, APassStoresPseudoVelocitiesAndPeakVelocityInCentimetresPerSecond) {
  SetUpStage();
  Pass();
  const FREQLIST& fl = run_->list;
  for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) {
    EXPECT_GT(fl.RSA[i - 1], 0.0f);
    // The comparison is exact, so the order of the division and the multiplication matters.
    EXPECT_EQ(fl.RSV[i - 1], fl.RSA[i - 1] / run_->spdata.OMEGA[i - 1] * 981.0f);
  }
  // Velocity and acceleration rates are tied: the velocity's m2 and m4 are the
  // acceleration's m0 and m2 (up to the rounding of WGRID).
  constexpr float kTiedRates = 1e-5f;
  EXPECT_NEAR(peaks_.PFEV / peaks_.PFZA, 1.0f, kTiedRates);
  EXPECT_GT(peaks_.VMAX, peaks_.VRMS);
  EXPECT_GT(peaks_.AMAX, peaks_.ARMS);
}

TEST_F(RvtStage, KeepsAFlagSetInAnEarlierPass) {
  SetUpStage();
  Pass(1.0f);  // 0.1 Hz oscillator: about 0.2 extrema in 1 s
  // Index 2 is entry 3, the 0.1 Hz oscillator.
  EXPECT_EQ(run_->list.FLAG[2], '*');
  Pass();  // about 7.6 extrema in DRVT = 21 s
  EXPECT_EQ(run_->list.FLAG[2], '*');

  // Set-up is what clears the flag. The full duration alone does not raise it, so the '*' above
  // was carried over from the short pass.
  SetUpStage();
  Pass();
  EXPECT_EQ(run_->list.FLAG[2], ' ');
}

// The first pass runs with ratios of 1; the later two run on spectra already rescaled by an
// update.
constexpr int32_t kPasses = 3;
using Estimates = std::array<std::array<PeakEstimate, kMaxFreq>, kPasses>;

// Runs set-up and three passes with ratio updates toward a design spectrum 1.3
// times the first response, by the fast or the straightforward kernels.
void RunPasses(RunContext& r, float DRVT, KernelPath path, PEAKS& peaks, Estimates& estimates) {
  ChooseKernelPath(path);
  RvtSetup(r.fadata, r.smdata, r.amdata, r.pidata, r.spdata, r.list, r.blank);
  std::vector<int32_t> zero_entries;
  for (int32_t pass = 0; pass < kPasses; ++pass) {
    PeakEstimate* e = estimates[pass].data();
    RvtPass(r.spdata, DRVT, r.pidata.TWOPI, r.list, r.blank, r.fnx, peaks, e);
    // The target is fixed after the first pass, so the later updates work toward the same design
    // spectrum instead of one that moves with the response.
    if (pass == 0) {
      for (int32_t i = 3; i <= r.spdata.NFREQ; ++i) r.list.TSV[i - 1] = 1.3f * r.list.RSA[i - 1];
    }
    RvtUpdateRatios(r.spdata, 1, r.list, r.blank, zero_entries);
  }
  // The choice outlasts this call, so the fast kernels are restored for whatever runs next.
  ChooseKernelPath(KernelPath::kFast);
}

template <typename T>
bool SameBits(const T& a, const T& b) {
  // Unlike ==, this tells +0 from −0 and accepts two NaNs with the same pattern.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Both paths from the same scenario; every result of the stage compared bit
// for bit, the moments of every entry and pass included.
void ExpectSameBitsOnBothPaths(int32_t oscillators, float drvt_factor) {
  SCOPED_TRACE(::testing::Message() << oscillators << " oscillators, DRVT x " << drvt_factor);
  // Each path needs its own context, because the stage rescales the spectra in place.
  auto fast = rvt_test::MakeScenario(oscillators);
  auto reference = rvt_test::MakeScenario(oscillators);
  const float DRVT = drvt_factor * fast->main.DRVT;
  PEAKS fast_peaks, reference_peaks;
  auto fast_estimates = std::make_unique<Estimates>();
  auto reference_estimates = std::make_unique<Estimates>();
  RunPasses(*fast, DRVT, KernelPath::kFast, fast_peaks, *fast_estimates);
  RunPasses(*reference, DRVT, KernelPath::kStraightforward, reference_peaks, *reference_estimates);
  for (int32_t pass = 0; pass < kPasses; ++pass) {
    // Checking each pass and entry shows where the paths first part; the arrays compared below
    // hold only the final state.
    for (int32_t i = 1; i <= fast->spdata.NFREQ; ++i) {
      const PeakEstimate& a = (*fast_estimates)[pass][i - 1];
      const PeakEstimate& b = (*reference_estimates)[pass][i - 1];
      EXPECT_TRUE(SameBits(a.m0, b.m0) && SameBits(a.m2, b.m2) && SameBits(a.m4, b.m4))
          << "pass " << pass << " entry " << i;
    }
  }
  const FREQLIST& a = fast->list;
  const FREQLIST& b = reference->list;
  EXPECT_TRUE(SameBits(a.FAS, b.FAS));
  EXPECT_TRUE(SameBits(a.RSA, b.RSA));
  EXPECT_TRUE(SameBits(a.RSV, b.RSV));
  EXPECT_TRUE(SameBits(a.SPRAT, b.SPRAT));
  EXPECT_TRUE(SameBits(a.FLAG, b.FLAG));
  EXPECT_TRUE(SameBits(fast_peaks, reference_peaks));
  EXPECT_TRUE(SameBits(fast->blank.FASG, reference->blank.FASG));
  EXPECT_TRUE(SameBits(fast->blank.SPRATG, reference->blank.SPRATG));
}

TEST(RvtPass, GivesTheSameBitsAsTheReferencePass) {
  // The realistic duration, and a short one that flags the long periods and
  // sends most oscillators through the series branch.
  for (float drvt_factor : {1.0f, 0.1f}) ExpectSameBitsOnBothPaths(58, drvt_factor);
}

TEST(RvtPass, GivesTheSameBitsForEveryListSize) {
  // No oscillator, one, too few for the helper thread, the full list (split
  // unevenly between the threads, with a partial last vector).
  for (int32_t oscillators : {0, 1, 13, kMaxFreq - 2}) ExpectSameBitsOnBothPaths(oscillators, 1.0f);
}

TEST_F(RvtStage, RatiosDivideTheDesignSpectrumByTheResponseItIsGivenIn) {
  // A positive NTARG means the design spectrum is given as acceleration and is divided by RSA;
  // zero and negative values select RSV.
  for (int32_t NTARG : {5, 0, -5}) {
    // Set-up is repeated so that the ratios of the previous round do not rescale this one's
    // spectra.
    SetUpStage();
    Pass();
    const bool as_sa = NTARG > 0;
    TargetTimes(1.5f, as_sa);
    FREQLIST& fl = run_->list;
    fl.TSV[0] = 9.0f;  // entries 1 and 2 never get a ratio
    fl.TSV[1] = 9.0f;
    Update(NTARG);
    EXPECT_EQ(fl.SPRAT[0], 1.0f);
    EXPECT_EQ(fl.SPRAT[1], 1.0f);
    for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) {
      const float response = as_sa ? fl.RSA[i - 1] : fl.RSV[i - 1];
      EXPECT_EQ(fl.SPRAT[i - 1], fl.TSV[i - 1] / response) << "NTARG " << NTARG << " entry " << i;
      // Only approximate, since the target was itself rounded when 1.5 was multiplied in.
      EXPECT_FLOAT_EQ(fl.SPRAT[i - 1], 1.5f);
    }
    EXPECT_TRUE(zero_entries_.empty());
  }
}

TEST_F(RvtStage, GridRatiosAreNeutralOutsideTheListAndRampFromTheVelocityEntry) {
  SetUpStage();
  Pass();
  TargetTimes(2.0f, true);
  Update(1);
  const BLANK& bl = run_->blank;
  const FREQLIST& fl = run_->list;
  // FGRID(k) = 0.0001 + 0.005 (k − 1): k = 1..4 lie at or below FREQ(1) =
  // 0.02 Hz, k = 16 (0.0751 Hz) halfway between FREQ(2) = 0.05 and FREQ(3) =
  // 0.1, k ≥ 20001 (100.0001 Hz) above the last oscillator.
  for (int32_t k : {1, 4, 20001, NGRID}) EXPECT_EQ(bl.SPRATG[k - 1], 1.0f) << "k " << k;
  // The ramp starts from entry 2's neutral ratio: 1 + 0.0251 / 0.05 · (2 − 1) is about 1.502.
  const float halfway = 1.0f + (0.0751f - 0.05f) / 0.05f * (fl.SPRAT[2] - 1.0f);
  constexpr float kInterpolation = 1e-6f;  // single-precision abscissae
  EXPECT_NEAR(bl.SPRATG[15], halfway, kInterpolation);
  EXPECT_FLOAT_EQ(bl.SPRATG[2000], 2.0f);  // 10.0001 Hz, between two ratios of 2
}

TEST_F(RvtStage, BothPathsGiveTheSameGridRatiosAlsoForAListThatDoesNotAscend) {
  SetUpStage();
  Pass();
  TargetTimes(1.7f, true);
  FREQLIST& fl = run_->list;
  // Gives the ratios a spread from 1.7 to about 1.8. With equal ratios an interpolation in the
  // wrong interval would yield the same value and go unnoticed.
  for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) fl.TSV[i - 1] *= 1.0f + 0.01f * (i % 7);
  // Ascending with a repeated frequency; then two entries swapped, so that
  // only the scan from FREQ(2) gives the defined intervals.
  fl.FREQ[20] = fl.FREQ[19];
  for (bool swapped : {false, true}) {
    // The responses and targets stay as they were, so only the search for the interval changes
    // between the rounds.
    if (swapped) std::swap(fl.FREQ[30], fl.FREQ[31]);
    BLANK& bl = run_->blank;
    Update(1);
    const auto fast = bl.SPRATG;
    // Wipes the fast result, so that the second update has to write every grid ratio itself to
    // match.
    bl.SPRATG.fill(-1.0f);
    ChooseKernelPath(KernelPath::kStraightforward);
    RvtUpdateRatios(run_->spdata, 1, fl, bl, zero_entries_);
    ChooseKernelPath(KernelPath::kFast);
    EXPECT_TRUE(std::memcmp(fast.data(), bl.SPRATG.data(), sizeof(float) * NGRID) == 0)
        << "swapped " << swapped;
  }
}

TEST_F(RvtStage, AZeroResponseKeepsANeutralRatioAndIsReported) {
  SetUpStage();
  Pass();
  TargetTimes(2.0f, true);
  // Index 9 is entry 10, and the entry number is what gets reported.
  run_->list.RSA[9] = 0.0f;
  Update(1);
  EXPECT_EQ(run_->list.SPRAT[9], 1.0f);
  // The neighbour shows that the zero affects its own entry alone.
  EXPECT_FLOAT_EQ(run_->list.SPRAT[10], 2.0f);
  EXPECT_EQ(zero_entries_, std::vector<int32_t>{10});
}

TEST_F(RvtStage, AnAllZeroSpectrumLeavesEveryRatioNeutral) {
  run_->fadata.SLEVEL = 0.0f;
  SetUpStage();
  Pass();
  TargetTimes(0.0f, true);
  // A positive target over a zero response would make the plain quotient infinite.
  for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) run_->list.TSV[i - 1] = 0.1f;
  Update(1);
  std::vector<int32_t> all;
  for (int32_t i = 3; i <= run_->spdata.NFREQ; ++i) {
    EXPECT_EQ(run_->list.SPRAT[i - 1], 1.0f);
    all.push_back(i);
  }
  // The vector comparison also fixes the order: entries are reported ascending, each once.
  EXPECT_EQ(zero_entries_, all);
  for (float r : run_->blank.SPRATG) EXPECT_EQ(r, 1.0f);
}

TEST_F(RvtStage, OnlyGroundMotionEntriesFormNoRatio) {
  run_->spdata.NFREQ = 2;
  SetUpStage();
  Pass();
  // Non-zero targets in every place, so a ratio formed for entry 1 or 2 would not stay at 1.
  run_->list.TSV.fill(3.0f);
  Update(1);
  EXPECT_EQ(run_->list.SPRAT[0], 1.0f);
  EXPECT_EQ(run_->list.SPRAT[1], 1.0f);
  for (float r : run_->blank.SPRATG) EXPECT_EQ(r, 1.0f);
  // Ground motion is still computed when the list holds no oscillator.
  EXPECT_GT(peaks_.AMAX, 0.0f);
  EXPECT_GT(peaks_.VMAX, 0.0f);
}

}  // namespace
}  // namespace rvtmatch
