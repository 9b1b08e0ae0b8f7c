#include "timedomain/baseline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace rvtmatch {
namespace {

// A broadband record at rest nowhere: a random walk of accelerations with a
// slow offset, N samples at DT (g).
std::vector<float> DriftingRecord(int32_t N, uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> a(static_cast<size_t>(N));
  for (int32_t j = 0; j < N; ++j) {
    a[static_cast<size_t>(j)] = noise(random) + 0.002f * std::sin(0.001f * static_cast<float>(j));
  }
  return a;
}

TEST(IntegrateFromRest, IsExactForAConstantAcceleration) {
  // Trapezoids integrate a constant and a straight line exactly:
  // v = 981·a·t, d = 981·a·t²/2.
  const std::vector<float> a(101, 0.5f);
  std::vector<float> v(a.size()), d(a.size());
  const RestIntegrals r = IntegrateFromRest(a.data(), 101, 0.01f, v.data(), d.data());
  const double t = 100 * double{0.01f};
  EXPECT_NEAR(r.end_velocity, 981.0 * 0.5 * t, 1e-9);
  EXPECT_NEAR(r.end_displacement, 981.0 * 0.5 * t * t / 2.0, 1e-9);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_FLOAT_EQ(v[50], static_cast<float>(981.0 * 0.5 * 50 * double{0.01f}));
  EXPECT_DOUBLE_EQ(r.peak_velocity, r.end_velocity);
  EXPECT_DOUBLE_EQ(r.peak_displacement, r.end_displacement);
}

// After the correction the conditions hold to the rounding of the corrected
// samples to float: the rounding errors of white noise add up in the
// displacement to about 1e-6 of its peak (measured up to 1.3e-6 at 16384
// samples), far below the 1e-3 and 5e-3 of the peaks that the written files
// are held to.
constexpr double kRestOfPeak = 1e-5;
// The same sums in another order (scaled to cm before or after).
constexpr double kSameSumRel = 1e-12;

TEST(BaselineCorrector, BringsRecordsToRestAtTheEnd) {
  BaselineCorrector corrector;
  for (const auto& [N, DT, seed] : {std::tuple{4096, 0.01f, 1u}, std::tuple{16384, 0.005f, 2u},
                                    std::tuple{2000, 0.02f, 3u}, std::tuple{4096, 0.01f, 4u}}) {
    std::vector<float> a = DriftingRecord(N, seed);
    const RestIntegrals before = IntegrateFromRest(a.data(), N, DT);
    const BaselineResult result = corrector.Correct(a.data(), N, DT);
    EXPECT_NEAR(result.end_velocity, before.end_velocity,
                kSameSumRel * std::fabs(before.end_velocity));
    EXPECT_NEAR(result.end_displacement, before.end_displacement,
                kSameSumRel * std::fabs(before.end_displacement));
    const RestIntegrals after = IntegrateFromRest(a.data(), N, DT);
    EXPECT_LT(std::fabs(after.end_velocity), kRestOfPeak * after.peak_velocity) << N;
    EXPECT_LT(std::fabs(after.end_displacement), kRestOfPeak * after.peak_displacement) << N;
    // The drift before was of the order of the displacement itself.
    EXPECT_GT(std::fabs(before.end_displacement), 100 * std::fabs(after.end_displacement));
  }
}

TEST(BaselineCorrector, RemovesALowOrderTrendEntirely) {
  const int32_t N = 3000;
  const float DT = 0.01f;
  std::vector<float> record(N);
  for (int32_t j = 0; j < N; ++j) {
    const double s = static_cast<double>(j) / (N - 1);
    record[j] = static_cast<float>(0.01 - 0.03 * s + 0.02 * s * s * s);
  }
  BaselineCorrector corrector;
  const BaselineResult r = corrector.Correct(record.data(), N, DT);
  EXPECT_GT(r.largest_change, 0.009);
  for (int32_t j = 0; j < N; ++j) ASSERT_LT(std::fabs(record[j]), 1e-8f) << j;
}

TEST(BaselineCorrector, BarelyTouchesARecordAlreadyAtRest) {
  // Whole cycles of a 2 Hz cosine: velocity and displacement from rest end
  // at zero; the correction only reshapes the displacement's mean offset,
  // a change below two thousandths of the wave (measured 1.4e-3).
  const int32_t N = 3001;
  const float DT = 0.01f;
  std::vector<float> record(N);
  for (int32_t j = 0; j < N; ++j) {
    record[j] = static_cast<float>(0.1 * std::cos(2.0 * 3.141592653589793 * 2.0 * j * 0.01));
  }
  BaselineCorrector corrector;
  const BaselineResult r = corrector.Correct(record.data(), N, DT);
  EXPECT_LT(std::fabs(r.end_velocity), 1e-3);
  EXPECT_LT(r.largest_change, 2e-4);
}

TEST(BaselineCorrector, LeavesRecordsTooShortToCorrectAsTheyAre) {
  std::vector<float> a = {0.1f, -0.2f};
  BaselineCorrector corrector;
  corrector.Correct(a.data(), 2, 0.01f);
  EXPECT_EQ(a, (std::vector<float>{0.1f, -0.2f}));
}

TEST(BaselineCorrector, OneCorrectorOfManyRecordsCorrectsEachAsAFreshOneWould) {
  // Records of three lengths and two steps in turn, a long one after a
  // short one and back, each corrected by the kept corrector and by a new
  // one: the same samples and figures to the bit (nothing of one record is
  // left over for the next).
  struct Case {
    int32_t N;
    float DT;
    uint32_t seed;
  };
  const Case cases[] = {
      {3001, 0.01f, 1}, {517, 0.01f, 2}, {3001, 0.005f, 3}, {3001, 0.01f, 4}, {3, 0.02f, 5}};
  BaselineCorrector kept;
  for (const Case& c : cases) {
    std::vector<float> a = DriftingRecord(c.N, c.seed), b = a;
    const BaselineResult rk = kept.Correct(a.data(), c.N, c.DT);
    BaselineCorrector fresh;
    const BaselineResult rf = fresh.Correct(b.data(), c.N, c.DT);
    EXPECT_EQ(a, b) << c.N << " samples at " << c.DT << " s";
    EXPECT_EQ(rk.end_velocity, rf.end_velocity);
    EXPECT_EQ(rk.end_displacement, rf.end_displacement);
    EXPECT_EQ(rk.largest_change, rf.largest_change);
    EXPECT_GT(rk.largest_change, 0.0);
  }
}

}  // namespace
}  // namespace rvtmatch
