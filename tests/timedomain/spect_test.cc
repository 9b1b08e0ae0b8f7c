#include "timedomain/spect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "oscillator/setup.h"
#include "support/noise.h"

namespace rvtmatch {
namespace {

constexpr double kTwoPiD = 6.283185307179586;
constexpr float kUntouchedEntry = -5.0f;

// An oscillator set with the given frequencies at entries 3.., as the
// frequency list sets OMEGA and PERIOD.
SPDATA OscillatorBlock(const std::vector<float>& freqs, float damping) {
  SPDATA sp;
  sp.DAMP = damping;
  sp.NFREQ = 2 + static_cast<int32_t>(freqs.size());
  for (size_t i = 0; i < freqs.size(); ++i) {
    sp.OMEGA[i + 2] = 6.2831855f * freqs[i];
    sp.PERIOD[i + 2] = 1.0f / freqs[i];
  }
  return sp;
}

struct SpectResult {
  std::vector<float> PAA = std::vector<float>(kMaxFreq, kUntouchedEntry);
  std::vector<float> PRV = std::vector<float>(kMaxFreq, kUntouchedEntry);
};

SpectResult ResponseOf(const SPDATA& sp, int32_t NPT, float DT, const std::vector<float>& acc) {
  SpectResult s;
  SPECT(sp, NPT, DT, acc.data(), s.PAA.data(), s.PRV.data());
  return s;
}

TEST(SPECT, ZeroRecordOrSingleSampleGivesZeroResponse) {
  const SPDATA sp = OscillatorBlock({0.2f, 1.0f, 10.0f, 50.0f}, 0.05f);
  const std::vector<float> zeros(256, 0.0f);
  const std::vector<float> noise = GaussianNoise(3u, 256, 0.1f);
  for (auto [NPT, record] : {std::pair{256, &zeros}, {1, &noise}, {0, &noise}}) {
    const SpectResult s = ResponseOf(sp, NPT, 0.01f, *record);
    for (int32_t k = 3; k <= sp.NFREQ; ++k) {
      EXPECT_EQ(s.PAA[k - 1], 0.0f) << "NPT " << NPT << " k " << k;
      EXPECT_EQ(s.PRV[k - 1], 0.0f) << "NPT " << NPT << " k " << k;
    }
    EXPECT_EQ(s.PAA[0], kUntouchedEntry);
    EXPECT_EQ(s.PRV[1], kUntouchedEntry);
  }
}

TEST(SPECT, PeriodOfTenStepsUsesOneStepPerSample) {
  const float DT = 0.01f;
  const std::vector<float> acc = GaussianNoise(11u, 500, 0.1f);
  const float T10 = 10.0f * DT;
  // Exactly 10·DT (CMPMAX), and just below it (UCMPMX with one sub-step):
  // both must equal the single-step integration bit for bit.
  for (float T : {T10, T10 / 1.005f}) {
    SPDATA sp = OscillatorBlock({1.0f / T}, 0.05f);
    sp.PERIOD[2] = T;
    const float W = sp.OMEGA[2], W2 = W * W, W3 = W * W2;
    const float WD = W * std::sqrt(1.0f - sp.DAMP * sp.DAMP);
    float RES[3];
    CMPMAX(499, DT, acc.data(), T, W, W2, W3, WD, sp.DAMP, RES);
    float RESU[3];
    UCMPMX(499, DT, acc.data(), T, W, W2, W3, WD, sp.DAMP, RESU);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RESU[i], RES[i]) << "T " << T << " RES(" << i + 1 << ")";
    const SpectResult s = ResponseOf(sp, 500, DT, acc);
    EXPECT_EQ(s.PAA[2], W2 * RES[0]) << "T " << T;
    EXPECT_EQ(s.PRV[2], W * RES[0] * 981.0f) << "T " << T;
  }
}

TEST(SPECT, ShortPeriodsSampleTheSameTrajectoryMoreFinely) {
  // Sub-steps of a linear segment follow the same exact trajectory; the peak
  // is only sampled more often, so it can grow but never shrink (beyond
  // rounding), and for a 50 Hz oscillator at 0.01 s (NSUB = 5) it grows.
  constexpr float kTrajectoryRounding = 1e-5f;
  const float DT = 0.01f, T = 0.02f;
  const std::vector<float> acc = GaussianNoise(21u, 2000, 0.1f);
  const float W = 6.2831855f / T, W2 = W * W, W3 = W * W2, D = 0.05f;
  const float WD = W * std::sqrt(1.0f - D * D);
  float single[3], sub[3];
  CMPMAX(1999, DT, acc.data(), T, W, W2, W3, WD, D, single);
  UCMPMX(1999, DT, acc.data(), T, W, W2, W3, WD, D, sub);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(sub[i], single[i] * (1.0f - kTrajectoryRounding)) << "RES(" << i + 1 << ")";
  }
  EXPECT_GT(sub[0], single[0] * 1.01f);

  const SPDATA sp = OscillatorBlock({1.0f / T}, D);
  const SpectResult s = ResponseOf(sp, 2000, DT, acc);
  EXPECT_EQ(s.PAA[2], sp.OMEGA[2] * sp.OMEGA[2] * sub[0]);
}

// A sine of amplitude 1 g at drive frequency fd, switched on by a cosine ramp
// much longer than the oscillator's decay time, so that the record's end is
// in steady state.
std::vector<float> RampedSine(float fd, float DT, int32_t n, double ramp) {
  std::vector<float> acc(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double t = i * double{DT};
    const double env = t < ramp ? 0.5 - 0.5 * std::cos(3.141592653589793 * t / ramp) : 1.0;
    acc[static_cast<size_t>(i)] = static_cast<float>(env * std::sin(kTwoPiD * double{fd} * t));
  }
  return acc;
}

TEST(SPECT, LightlyDampedOscillatorReachesClosedFormSteadyState) {
  // 1 %: the record is sampled 100 times per drive cycle (linear-segment
  // error 5e-4) and the peak sampled at DT (cos(π/100) = 0.9995); residual
  // transients of the ramp are below 0.3 %. A wrong step coefficient misses
  // by far more.
  constexpr double kSteadyStateRel = 0.01;
  const float DT = 0.005f, fd = 2.0f, D = 0.02f;
  // 1 and 2.5 Hz: one step per sample; 30 and 60 Hz: 2 and 3 sub-steps.
  const std::vector<float> freqs = {1.0f, 2.5f, 8.0f, 30.0f, 60.0f};
  const SPDATA sp = OscillatorBlock(freqs, D);
  const std::vector<float> acc = RampedSine(fd, DT, 16000, 40.0);
  const SpectResult s = ResponseOf(sp, 16000, DT, acc);
  const double wf = kTwoPiD * double{fd};
  for (size_t i = 0; i < freqs.size(); ++i) {
    const double w = double{sp.OMEGA[i + 2]};
    const double X = 1.0 / std::hypot(w * w - wf * wf, 2.0 * double{D} * w * wf);
    EXPECT_NEAR(double{s.PAA[i + 2]} / (w * w * X), 1.0, kSteadyStateRel) << freqs[i] << " Hz";
    EXPECT_NEAR(double{s.PRV[i + 2]} / (w * X * 981.0), 1.0, kSteadyStateRel) << freqs[i] << " Hz";

    const float W = sp.OMEGA[i + 2], W2 = W * W;
    float RES[3];
    const float WD = W * std::sqrt(1.0f - D * D);
    const auto integrate = sp.PERIOD[i + 2] < 10.0f * DT ? UCMPMX : CMPMAX;
    integrate(15999, DT, acc.data(), sp.PERIOD[i + 2], W, W2, W * W2, WD, D, RES);
    EXPECT_NEAR(double{RES[1]} / (wf * X), 1.0, kSteadyStateRel) << freqs[i] << " Hz, velocity";
    const double z = X * std::hypot(w * w, 2.0 * double{D} * w * wf);
    EXPECT_NEAR(double{RES[2]} / z, 1.0, kSteadyStateRel)
        << freqs[i] << " Hz, absolute acceleration";
  }
}

}  // namespace
}  // namespace rvtmatch
