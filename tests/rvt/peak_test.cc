#include "rvt/peak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/limits.h"
#include "rvt/simps.h"

namespace rvtmatch {
namespace {

// Printed to four decimals: half a unit of the last digit.
constexpr float kFourDecimals = 5e-5f;
// Printed to three decimals.
constexpr float kThreeDecimals = 5e-4f;

TEST(RmsDuration, GivesTheWorkedOscillatorDurations) {
  struct Case {
    float DRVT, FREQ, expected;
  };
  // γ = 5: weight 0.99734, 1/(DAMP·OMEGA) = 3.18310; γ = 0.2: weight 0.0234375.
  for (const Case& c : {Case{5.0f, 1.0f, 8.1746f}, Case{2.0f, 0.1f, 2.7460f}}) {
    const float omega = kTwoPi * c.FREQ;
    EXPECT_NEAR(RmsDuration(EntryKind::kOscillator, c.FREQ, omega, 0.05f, c.DRVT), c.expected,
                kFourDecimals)
        << "DRVT " << c.DRVT << " at " << c.FREQ << " Hz";
  }
}

TEST(RmsDuration, IsTheSourceDurationForGroundMotion) {
  for (EntryKind kind : {EntryKind::kAcceleration, EntryKind::kVelocity}) {
    EXPECT_EQ(RmsDuration(kind, 1.0f, kTwoPi, 0.05f, 7.25f), 7.25f);
  }
}

// The series of Cartwright and Longuet-Higgins for n extrema, in long double
// with exact coefficients.
double SeriesInLongDouble(int32_t n, long double xi) {
  long double sum = 0.0L, binom = 1.0L;
  for (int32_t k = 1; k <= n; ++k) {
    binom = binom * (n - k + 1) / k;
    sum += (k % 2 ? 1.0L : -1.0L) * binom * std::pow(xi, 1.0L * k) / std::sqrt(1.0L * k);
  }
  return static_cast<double>(std::sqrt(std::acos(-1.0L) / 2.0L) * sum);
}

double Davenport(double nz) {
  const double z = std::sqrt(2.0 * std::log(nz));
  return z + 0.5772157 / z;
}

TEST(PeakFactor, TakesTheSeriesOfNineteenTermsJustBelowTwentyExtrema) {
  const float pf = PeakFactor(19.99f, 40.0f, 0.6f);
  EXPECT_EQ(pf, PeakFactor(19.0f, 3.0f, 0.6f));  // N = trunc(NE); NZ plays no part
  // Alternating terms up to C(19, 9)·0.6⁹ ≈ 930 cancel in single precision:
  // measured 3.5e-5 from the long-double sum.
  constexpr double kSeriesCancellation = 1e-4;
  EXPECT_NEAR(pf, SeriesInLongDouble(19, 0.6L), kSeriesCancellation);
  EXPECT_GT(std::fabs(static_cast<double>(pf) - Davenport(40.0)), 0.1);
}

// The series as written, each coefficient from BINOM: the peak factor must
// give these bits for every number of terms it sums.
float SeriesWithBinom(int32_t N, float XI) {
  float P = 1.0f, s = 1.0f, sum = 0.0f;
  for (int32_t k = 1; k <= N; ++k) {
    P = P * XI;
    const float term = BINOM(k, N) * s * P;
    sum = static_cast<float>(static_cast<double>(sum) +
                             static_cast<double>(term) / std::sqrt(static_cast<double>(k)));
    s = -s;
  }
  return 1.2533141f * sum;
}

TEST(PeakFactor, SumsTheSeriesWithBinomsCoefficientsForEveryTermCount) {
  for (int32_t N = 2; N < 20; ++N) {
    for (float xi : {0.05f, 0.37f, 0.6f, 0.93f, 1.0f}) {
      EXPECT_EQ(PeakFactor(static_cast<float>(N) + 0.5f, 3.0f, xi), SeriesWithBinom(N, xi))
          << "N " << N << ", XI " << xi;
    }
  }
}

TEST(PeakFactor, TakesDavenportsFormWithTheCrossingCountFromTwentyExtrema) {
  for (float xi : {0.3f, 0.9f}) {
    EXPECT_FLOAT_EQ(PeakFactor(20.0f, 50.0f, xi), static_cast<float>(Davenport(50.0)));
  }
  EXPECT_NE(PeakFactor(20.0f, 50.0f, 0.5f), PeakFactor(20.0f, 20.0f, 0.5f));
}

TEST(PeakFactor, GivesOnePointSixTwoForANarrowBandWithTwoExtrema) {
  const float pf = PeakFactor(2.5f, 2.0f, 1.0f);
  EXPECT_NEAR(pf, 1.620f, kThreeDecimals);
  EXPECT_FLOAT_EQ(pf, 1.2533141f * (2.0f - 0.70710678f));
}

// Moments of a response with zero crossings at pfz Hz and extrema at pfe Hz:
// m0 = 1, m2 = (2π pfz)², m4 = m2 (2π pfe)², so XI = pfz / pfe.
struct Moments {
  double m0, m2, m4;
};
Moments MomentsFor(double pfz, double pfe) {
  const double wz = static_cast<double>(kTwoPi) * pfz;
  const double we = static_cast<double>(kTwoPi) * pfe;
  return {1.0, wz * wz, wz * wz * we * we};
}

TEST(EstimatePeak, RaisesCountsBelowTwoToTwoAndFlagsTheEntry) {
  struct Case {
    double pfz, pfe;
    float DRVT;
    char flag;
    float NZ, NE;
  };
  const Case cases[] = {
      {0.1, 0.125, 4.0f, '*', 2.0f, 2.0f},  // both counts below 2
      {0.1, 0.5, 5.0f, '*', 2.0f, 5.0f},    // only the crossings below 2
      {0.3, 0.5, 5.0f, ' ', 3.0f, 5.0f},    // neither
  };
  for (const Case& c : cases) {
    const Moments m = MomentsFor(c.pfz, c.pfe);
    char flag = ' ';
    const PeakEstimate e = EstimatePeak(m.m0, m.m2, m.m4, EntryKind::kAcceleration, 0.0f, 0.0f,
                                        0.05f, c.DRVT, kTwoPi, flag);
    EXPECT_EQ(flag, c.flag) << "pfz " << c.pfz << " pfe " << c.pfe;
    EXPECT_FLOAT_EQ(e.NZ, c.NZ);
    EXPECT_FLOAT_EQ(e.NE, c.NE);
  }
}

TEST(EstimatePeak, TakesTheTwoTermSeriesWhenTheExtremaAreRaisedToTwo) {
  const Moments m = MomentsFor(0.1, 0.125);
  char flag = ' ';
  const PeakEstimate e = EstimatePeak(m.m0, m.m2, m.m4, EntryKind::kAcceleration, 0.0f, 0.0f, 0.05f,
                                      4.0f, kTwoPi, flag);
  EXPECT_FLOAT_EQ(e.XI, 0.8f);
  const float xi = 0.8f;
  EXPECT_FLOAT_EQ(e.PF, 1.2533141f * (2.0f * xi - xi * xi / std::sqrt(2.0f)));
  EXPECT_FLOAT_EQ(e.RMS, std::sqrt(1.0f / 4.0f));
  EXPECT_EQ(e.PEAK, e.PF * e.RMS);
}

TEST(EstimatePeak, CountsOscillatorCyclesOverTheSourceDurationNotTheRmsDuration) {
  // A response at 1 Hz only: 10 crossings and extrema in DRVT = 5 s, while
  // the rms is averaged over DRMS = 8.1746 s.
  const Moments m = MomentsFor(1.0, 1.0);
  char flag = ' ';
  const PeakEstimate e = EstimatePeak(m.m0, m.m2, m.m4, EntryKind::kOscillator, 1.0f, kTwoPi, 0.05f,
                                      5.0f, kTwoPi, flag);
  EXPECT_FLOAT_EQ(e.NZ, 10.0f);
  EXPECT_FLOAT_EQ(e.NE, 10.0f);
  EXPECT_NEAR(e.DRMS, 8.1746f, kFourDecimals);
  EXPECT_FLOAT_EQ(e.RMS, static_cast<float>(std::sqrt(1.0 / static_cast<double>(e.DRMS))));
  EXPECT_FLOAT_EQ(e.PF, PeakFactor(10.0f, 10.0f, 1.0f));
}

TEST(EstimatePeak, NeverClearsAFlagSetBefore) {
  const Moments m = MomentsFor(2.0, 3.0);  // 40 and 60 counts in 10 s
  char flag = '*';
  EstimatePeak(m.m0, m.m2, m.m4, EntryKind::kAcceleration, 0.0f, 0.0f, 0.05f, 10.0f, kTwoPi, flag);
  EXPECT_EQ(flag, '*');
}

TEST(SpectralMoments, AreTwiceTheOddRuleIntegralsAtTheGridStep) {
  auto fnx = std::make_unique<FNX>();
  // Constant integrands: the odd rule gives (1 + 4·14999 + 2·14999 − 1)·H/3.
  fnx->YM0.fill(1.0);
  fnx->YM2.fill(2.0);
  fnx->YM4.fill(3.0);
  double m0 = 0.0, m2 = 0.0, m4 = 0.0;
  SpectralMoments(*fnx, m0, m2, m4);
  const double one = 2.0 * (6.0 * 14999.0 * static_cast<double>(0.005f) / 3.0);
  EXPECT_DOUBLE_EQ(m0, one);
  EXPECT_DOUBLE_EQ(m2, 2.0 * one);
  EXPECT_DOUBLE_EQ(m4, 3.0 * one);
}

}  // namespace
}  // namespace rvtmatch
