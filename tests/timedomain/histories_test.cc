/*
 * Checks the in-place scaling of computed motions: the conversion of spectral moduli by 981 and
 * three rules for bringing a record to a wanted peak. Each normalizing call takes the samples with
 * their current peak, rescales the samples and updates the peak to match. It returns false,
 * changing nothing, when the factor it needs would divide by a zero peak.
 */
#include "timedomain/histories.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "timedomain/time.h"

namespace rvtmatch {
namespace {

// A scale factor target/peak is rounded once and each sample once more.
constexpr float kTwoRoundings = 2.5e-7f;

// The largest absolute value sits on a negative sample, so a signed maximum (0.3) would give wrong
// factors. The tests pass 0.4 as the peak by hand and must change with this record.
const std::vector<float> kRecord = {0.1f, -0.4f, 0.25f, 0.0f, 0.3f};  // peak 0.4

TEST(ScaleModulusToCmPerSec, MultipliesTheFirstNFBinsBy981) {
  auto tm = std::make_unique<TMDATA>();
  tm->NF = 3;
  // Fills one bin more than NF, as a sentinel against scaling too far.
  for (int32_t k = 0; k < 4; ++k) tm->AMOD[k] = 0.5f * static_cast<float>(k + 1);
  ScaleModulusToCmPerSec(*tm);
  EXPECT_EQ(tm->AMOD[0], 490.5f);
  EXPECT_EQ(tm->AMOD[2], 1471.5f);
  EXPECT_EQ(tm->AMOD[3], 2.0f) << "beyond NF untouched";
}

TEST(NormalizeToTarget, ScalesThePeakToTheTarget) {
  std::vector<float> th = kRecord;
  float peak = 0.4f;
  ASSERT_TRUE(NormalizeToTarget(th.data(), 5, 30.0f, peak));
  EXPECT_EQ(peak, 30.0f);
  EXPECT_NEAR(PeakAbsolute(th.data(), 5), 30.0f, 30.0f * kTwoRoundings);
  // 30 / 0.4 = 75, so 0.1 becomes 7.5.
  EXPECT_NEAR(th[0], 7.5f, 7.5f * kTwoRoundings);
}

TEST(NormalizeToTarget, ZeroPeakLeavesRecordUntouched) {
  std::vector<float> th(4, 0.0f);
  float peak = 0.0f;
  EXPECT_FALSE(NormalizeToTarget(th.data(), 4, 1.0f, peak));
  EXPECT_EQ(peak, 0.0f);
}

TEST(NormalizeByFactor, ZeroKeepsPositiveScalesToItNegativeToTheEstimate) {
  struct Case {
    float FACT, estimate, expected_peak;
  };
  // The estimate of 9 must be ignored unless FACT is negative.
  for (const Case c : {Case{0.0f, 9.0f, 0.4f}, {0.3f, 9.0f, 0.3f}, {-1.0f, 0.12f, 0.12f}}) {
    std::vector<float> th = kRecord;
    float peak = 0.4f;
    ASSERT_TRUE(NormalizeByFactor(th.data(), 5, c.FACT, c.estimate, peak));
    EXPECT_EQ(peak, c.expected_peak) << "FACT " << c.FACT;
    EXPECT_NEAR(PeakAbsolute(th.data(), 5), c.expected_peak, c.expected_peak * kTwoRoundings);
  }
  std::vector<float> zeros(3, 0.0f);
  float zero_peak = 0.0f;
  EXPECT_FALSE(NormalizeByFactor(zeros.data(), 3, -1.0f, 0.2f, zero_peak));
  // A zero factor asks for no scaling, so even a silent record succeeds.
  EXPECT_TRUE(NormalizeByFactor(zeros.data(), 3, 0.0f, 0.2f, zero_peak));
}

TEST(NormalizeDisplacement, FollowsTheDisplacementFactorRule) {
  struct Case {
    const char* name;
    float FACTD, AMAX, PKA;
    float scale, PKD_after;
  };
  const float PKD = 0.4f;
  // The negative rule scales by AMAX/PKA: 0.2 / 0.1 = 2 takes PKD from 0.4 to 0.8.
  const std::vector<Case> cases = {
      {"zero: as synthesised", 0.0f, 0.2f, 0.1f, 1.0f, 0.4f},
      {"positive: scaled to FACTD", 8.0f, 0.2f, 0.1f, 20.0f, 8.0f},
      {"negative: the acceleration's factor", -1.0f, 0.2f, 0.1f, 2.0f, 0.8f},
      {"negative with PKA = AMAX: unchanged", -1.0f, 0.25f, 0.25f, 1.0f, 0.4f},
  };
  for (const auto& c : cases) {
    std::vector<float> th = kRecord;
    float pkd = PKD;
    ASSERT_TRUE(NormalizeDisplacement(th.data(), 5, c.FACTD, c.AMAX, c.PKA, pkd)) << c.name;
    EXPECT_NEAR(pkd, c.PKD_after, c.PKD_after * kTwoRoundings) << c.name;
    for (size_t j = 0; j < th.size(); ++j) {
      EXPECT_NEAR(th[j], c.scale * kRecord[j], c.PKD_after * kTwoRoundings) << c.name;
    }
  }
  // Here the zero peak is the acceleration's, PKA; the displacement's own peak is not zero.
  std::vector<float> th = kRecord;
  float pkd = PKD;
  EXPECT_FALSE(NormalizeDisplacement(th.data(), 5, -1.0f, 0.2f, 0.0f, pkd));
  EXPECT_EQ(th, kRecord);
  EXPECT_EQ(pkd, PKD);
}

}  // namespace
}  // namespace rvtmatch
