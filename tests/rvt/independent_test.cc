// The stage against an independent evaluation (independent_rvt.h): another
// integration rule on a finer grid in long double and the peak factor summed
// directly, on the realistic scenario of scenario.h, pass 0.
#include <gtest/gtest.h>

#include <memory>

#include "rvt/independent_rvt.h"
#include "rvt/rvtstage.h"
#include "rvt/scenario.h"

namespace rvtmatch {
namespace {

// The issue asks for agreement within 0.5 %. The entries below agree to
// 1.2e-6 (velocity) and 4e-5 (the 0.30 Hz oscillator, series branch, float
// cancellation in the alternating sum) and to 1e-7 elsewhere, so they are
// held to 1e-3: a tenfold margin that still fails a misplaced factor or a
// duration used in the wrong place. The long-period oscillators below 0.2 Hz
// are left out on purpose: their half-power band (2·DAMP·f = 0.01 Hz at
// 0.1 Hz) spans two steps of the 0.005 Hz grid, and the defined Simpson sum
// there differs from the converged integral by up to 1.6 %.
constexpr double kRelTol = 1e-3;

class AgainstIndependentEvaluation : public ::testing::Test {
 protected:
  // One stage pass and one tabulated spectrum serve every test of the suite.
  static void SetUpTestSuite() {
    run_ = rvt_test::MakeScenario().release();
    RunContext& r = *run_;
    RvtSetup(r.fadata, r.smdata, r.amdata, r.pidata, r.spdata, r.list, r.blank);
    RvtPass(r.spdata, r.main.DRVT, r.pidata.TWOPI, r.list, r.blank, r.fnx, peaks_);
    independent_ = new rvt_test::IndependentRvt(r.fadata);
  }
  static void TearDownTestSuite() {
    delete independent_;
    delete run_;
  }

  static void ExpectRel(long double expected, float actual, const char* what) {
    EXPECT_NEAR(static_cast<double>(actual / expected), 1.0, kRelTol)
        << what << ": " << actual << " vs " << expected;
  }

  static inline RunContext* run_ = nullptr;
  static inline PEAKS peaks_;
  static inline rvt_test::IndependentRvt* independent_ = nullptr;
};

TEST_F(AgainstIndependentEvaluation, PeakGroundAccelerationAgrees) {
  const rvt_test::IndependentPeak a = independent_->GroundAcceleration(run_->main.DRVT);
  ExpectRel(a.peak, peaks_.AMAX, "AMAX");
  ExpectRel(a.rms, peaks_.ARMS, "ARMS");
  ExpectRel(a.pfe, peaks_.PFEA, "PFE");
  ExpectRel(a.pfz, peaks_.PFZA, "PFZ");
}

TEST_F(AgainstIndependentEvaluation, PeakGroundVelocityAgrees) {
  const rvt_test::IndependentPeak v = independent_->GroundVelocity(run_->main.DRVT);
  ExpectRel(v.peak, peaks_.VMAX, "VMAX");
  ExpectRel(v.rms, peaks_.VRMS, "VRMS");
  ExpectRel(v.pfe, peaks_.PFEV, "PFE");
  ExpectRel(v.pfz, peaks_.PFZV, "PFZ");
}

TEST_F(AgainstIndependentEvaluation, OscillatorResponsesAgree) {
  // 0.30 Hz (series branch, N = 15), 1 Hz, 4.3 Hz (the spectral peak), 20.7
  // Hz and 100 Hz (asymptotic branch).
  for (int32_t i : {12, 22, 34, 47, 60}) {
    const float f = run_->list.FREQ[i - 1];
    const rvt_test::IndependentPeak o =
        independent_->Oscillator(f, run_->spdata.DAMP, run_->main.DRVT);
    ExpectRel(o.peak, run_->list.RSA[i - 1], "RSA");
    EXPECT_EQ(run_->list.FLAG[i - 1], ' ') << "entry " << i;
  }
}

}  // namespace
}  // namespace rvtmatch
