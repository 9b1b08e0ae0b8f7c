// The sub-step rule in both precisions: where the count starts, how it
// grows, and the refusals that keep it from overflowing an integer.
#include "oscillator/setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace rvtmatch {
namespace {

TEST(SubStepsOf, SplitsIntervalsLongerThanATenthOfThePeriodInSinglePrecision) {
  const float DT = 0.01f;
  struct Case {
    float ratio;  // 10·DT/T
    int32_t NSUB;
  };
  // A ratio of exactly 1.01 already rounds to 1.0 after subtracting 0.01 in
  // single precision, so the boundary is probed on either side of it.
  for (const Case c :
       {Case{0.5f, 1}, {1.0f, 1}, {1.0099f, 1}, {1.0101f, 2}, {2.0f, 2}, {2.02f, 3}, {10.5f, 11}}) {
    EXPECT_EQ(SubStepsOf(DT, 10.0f * DT / c.ratio, kMaxSubSteps), c.NSUB) << "ratio " << c.ratio;
  }
}

// The count is bounded before it becomes an integer: a period far below
// the time step (a frequency of 1e11 Hz in the list), a time step of 1e30 s
// or a period of zero gives 0, the mark of a refused oscillator, instead of
// an integer overflow; a period at or beyond ten steps always takes one.
TEST(SubStepsOf, IsZeroBeyondTheBoundAndForUndefinedRatios) {
  const float DT = 0.005f;
  struct Case {
    float DT, T;
    int32_t NSUB;
  };
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  for (const Case c : {Case{DT, 10.0f * DT / 999.5f, 1000}, Case{DT, 10.0f * DT / 1000.5f, 0},
                       Case{DT, 1.0f / 1.0e11f, 0}, Case{1.0e30f, 0.1f, 0}, Case{DT, 1.0e-45f, 0},
                       Case{DT, 0.0f, 0}, Case{DT, -0.1f, 0}, Case{DT, -kInf, 0}, Case{DT, kInf, 1},
                       Case{DT, kNaN, 1}}) {
    EXPECT_EQ(SubStepsOf(c.DT, c.T, kMaxSubSteps), c.NSUB) << c.DT << ", " << c.T;
  }
  EXPECT_EQ(SubStepsOf(1.0e300, 1.0e-12, kMaxRecordSubSteps), 0);
  EXPECT_EQ(SubStepsOf(0.01, 1.0e-300, kMaxRecordSubSteps), 0);
  EXPECT_EQ(SubStepsOf(0.01, 0.1 / 2.02, kMaxRecordSubSteps), 3);
  EXPECT_EQ(SubStepsOf(0.005, 0.005 / 999.95, kMaxRecordSubSteps), 10000);
}

// SPECT's setup: a sub-stepped oscillator's constants are those of the step
// DT/NSUB, and one step per sample uses DT itself (so that the sub-stepped
// form with NSUB = 1 is the one-step form bit for bit).
TEST(SetUpOscillator, StepsOfDTOverNSUB) {
  const float DT = 0.01f, D = 0.05f, r = std::sqrt(1.0f - D * D);
  for (const float f : {0.5f, 9.9f, 25.0f, 97.0f}) {
    const float W = 6.2831855f * f, T = 1.0f / f;
    const OscillatorSetup<float> s = SetUpOscillator(DT, T, W, D, r);
    const float h = DT / static_cast<float>(s.NSUB);
    EXPECT_EQ(s.NSUB, f < 10.0f ? 1 : static_cast<int32_t>(10.0f * DT / T - 0.01f) + 1) << f;
    EXPECT_EQ(s.k.w2h, W * W * h) << f;
    EXPECT_EQ(s.k.C, std::exp(-(D * W) * h) * std::cos(W * r * h)) << f;
  }
}

}  // namespace
}  // namespace rvtmatch
