#include "timedomain/husid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "timedomain/seed_envelope.h"

namespace rvtmatch {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Sums of a few thousand float squares in double: rounding far below 1e-12
// of the sum; the times are interpolated exactly for these records.
constexpr double kRel = 1e-12;

TEST(AriasOf, ConstantRecordHasItsClosedFormIntensityAndNinetyPercentDuration) {
  const int32_t N = 2000;
  const float DT = 0.01f;
  const std::vector<float> a(N, 0.5f);
  const AriasMeasures m = AriasOf(a.data(), N, DT);
  const double dt = static_cast<double>(DT);
  EXPECT_NEAR(m.intensity, kPi * 9.81 / 2.0 * 0.25 * N * dt, kRel * m.intensity);
  // H(j) = j/N reached at t = (j−1)·DT: level p at (p·N − 1)·DT.
  EXPECT_NEAR(m.t05, (0.05 * N - 1.0) * dt, 1e-9);
  EXPECT_NEAR(m.t95, (0.95 * N - 1.0) * dt, 1e-9);
  EXPECT_NEAR(m.duration, 0.9 * N * dt, 1e-9);
}

TEST(AriasOf, SineOverWholePeriodsHasHalfTheSquaredAmplitudeAsMeanSquare) {
  const int32_t N = 4000;
  const float DT = 0.005f;
  std::vector<float> a(N);
  for (int32_t j = 0; j < N; ++j) a[j] = 0.3f * static_cast<float>(std::sin(2.0 * kPi * j / 400.0));
  const AriasMeasures m = AriasOf(a.data(), N, DT);
  const double expected = kPi * 9.81 / 2.0 * 0.09 / 2.0 * N * static_cast<double>(DT);
  EXPECT_NEAR(m.intensity, expected, 1e-6 * expected);  // 0.3f is 0.3 to single precision
}

TEST(AriasOf, SilentRecordHasNoIntensityAndNoDuration) {
  const std::vector<float> a(100, 0.0f);
  const AriasMeasures m = AriasOf(a.data(), 100, 0.01f);
  EXPECT_EQ(m.intensity, 0.0);
  EXPECT_EQ(m.duration, 0.0);
}

TEST(LargestHusidGap, IsZeroForARecordAndItsScaledCopyAndOneHalfForDisjointHalves) {
  const int32_t N = 1000;
  std::vector<float> a(N), b(N), early(N, 0.0f), late(N, 0.0f);
  for (int32_t j = 0; j < N; ++j) {
    a[j] = static_cast<float>(std::sin(0.05 * j) * std::exp(-0.003 * j));
    b[j] = 3.0f * a[j];
    (j < N / 2 ? early : late)[j] = 1.0f;
  }
  EXPECT_NEAR(LargestHusidGap(a.data(), N, b.data(), N), 0.0, 1e-6);
  // Early rises to 1 at N/2 while late is still 0.
  EXPECT_NEAR(LargestHusidGap(early.data(), N, late.data(), N), 1.0, kRel);
  // A record padded with zeros has the same curve as the record itself.
  std::vector<float> padded(a.begin(), a.begin() + N / 2);
  padded.resize(N, 0.0f);
  EXPECT_NEAR(LargestHusidGap(a.data(), N / 2, padded.data(), N), 0.0, kRel);
}

TEST(RestoreSeedEnvelope, GivesAStationaryRecordTheSeedsBuildUpAndKeepsItsEnergy) {
  const int32_t N = 8000;
  const float DT = 0.005f;
  std::vector<float> seed(N, 0.0f), record(N);
  for (int32_t j = 0; j < N; ++j) {
    const double t = j * static_cast<double>(DT);
    record[j] = static_cast<float>(0.2 * std::sin(2.0 * kPi * 3.0 * t));
    if (t > 10.0 && t < 20.0) seed[j] = static_cast<float>(std::sin(2.0 * kPi * 2.1 * t));
  }
  double before = 0.0, after = 0.0;
  for (const float x : record) before += static_cast<double>(x) * static_cast<double>(x);
  const double gap_before = LargestHusidGap(seed.data(), N, record.data(), N);
  std::vector<double> work;
  RestoreSeedEnvelope(seed.data(), record.data(), N, DT, 1.0f, work);
  for (const float x : record) after += static_cast<double>(x) * static_cast<double>(x);
  EXPECT_NEAR(after, before, 1e-5 * before);  // single-precision samples
  EXPECT_GT(gap_before, 0.3);
  // Only the one-second windows at the edges of the strong part differ.
  EXPECT_LT(LargestHusidGap(seed.data(), N, record.data(), N), 0.06);
}

TEST(RestoreSeedEnvelope, WithTheSeedsSideKeptGivesTheSameRecordToTheBitPassAfterPass) {
  // A seed with a build-up, a quiet seed (left as it is) and a window wider
  // than the record; each reshaped three times, as the passes of a match do.
  struct Case {
    const char* name;
    int32_t N;
    float DT, window;
    double seed_level;
  };
  const Case cases[] = {{"build-up", 6000, 0.005f, 1.0f, 1.0},
                        {"quiet seed", 3000, 0.01f, 1.0f, 0.0},
                        {"window wider than the record", 400, 0.01f, 10.0f, 1.0}};
  for (const Case& c : cases) {
    std::vector<float> seed(c.N), plain(c.N);
    for (int32_t j = 0; j < c.N; ++j) {
      const double t = j * static_cast<double>(c.DT);
      seed[j] = static_cast<float>(c.seed_level * t * std::exp(-0.3 * t) * std::sin(7.0 * t));
      plain[j] = static_cast<float>(0.1 * std::sin(19.0 * t) + 0.05 * std::cos(3.0 * t));
    }
    std::vector<float> kept = plain;
    const SeedEnvelope envelope = SeedEnvelopeOf(seed.data(), c.N, c.DT, c.window);
    std::vector<double> work_plain, work_kept;
    for (int pass = 0; pass < 3; ++pass) {
      RestoreSeedEnvelope(seed.data(), plain.data(), c.N, c.DT, c.window, work_plain);
      RestoreSeedEnvelope(envelope, kept.data(), c.N, work_kept);
      for (int32_t j = 0; j < c.N; ++j) plain[j] *= j % 3 == 0 ? 1.25f : 0.9f;  // the next pass
      for (int32_t j = 0; j < c.N; ++j) kept[j] *= j % 3 == 0 ? 1.25f : 0.9f;
    }
    EXPECT_EQ(kept, plain) << c.name;
  }
}

}  // namespace
}  // namespace rvtmatch
