/*
 * Turns the moments of one entry into its expected peak. EstimatePeak drives the helpers in
 * dependency order: duration before rms, both counts and XI before the peak factor, then the
 * product. Its moments come from the caller, either through SpectralMoments or from the sweep in
 * rvt/moments.h. Apart from a coefficient table built once, nothing is kept between calls, so two
 * threads may estimate different entries, each with its own FLAG.
 */
#include "rvt/peak.h"

#include <array>
#include <cmath>

#include "common/mathfns.h"
#include "rvt/simps.h"

namespace rvtmatch {

namespace {

constexpr float kOneThird = 0.33333334f;
constexpr float kRootHalfPi = 1.2533141f;
constexpr float kEuler = 0.5772157f;
constexpr float kMinCount = 2.0f;
constexpr float kSeriesLimit = 20.0f;

// Rate (Hz) from two moments and the count of such events in DRVT, raised to
// 2 with the entry flagged when fewer than 2 are expected.
void RateAndCount(double lower, double upper, float DRVT, float TWOPI, char& FLAG, float& rate,
                  float& count) {
  rate = static_cast<float>(std::sqrt(upper / lower) / static_cast<double>(TWOPI));
  // Each cycle crosses zero twice, hence the 2: 5 Hz over 3 s gives 30.
  count = static_cast<float>(2.0 * static_cast<double>(rate) * static_cast<double>(DRVT));
  // A NaN count fails this test, so it passes on unchanged and unflagged.
  if (count < kMinCount) {
    FLAG = '*';
    count = kMinCount;
  }
}

// BINOM(k, N) for the N the series takes (below kSeriesLimit), formed once
// by BINOM itself: every pass asks for the same few coefficients, and each
// costs a chain of divisions.
constexpr int32_t kRows = static_cast<int32_t>(kSeriesLimit) + 1;

float SeriesBinomial(int32_t k, int32_t N) {
  // Initialisation of a local static is thread-safe, so both shares of a pass may arrive here
  // first.
  static const auto table = [] {
    std::array<std::array<float, kRows>, kRows> t{};
    for (int32_t n = 0; n < kRows; ++n) {
      for (int32_t j = 0; j <= n; ++j) t[n][j] = BINOM(j, n);
    }
    return t;
  }();
  if (N < 0 || N >= kRows || k < 0 || k > N) return BINOM(k, N);
  return table[N][k];
}

}  // namespace

void SpectralMoments(const FNX& fnx, double& m0, double& m2, double& m4) {
  double s = 0.0;
  SIMPS(NGRID - 1, kGridStep, fnx.YM0.data(), s);
  m0 = 2.0 * s;
  SIMPS(NGRID - 1, kGridStep, fnx.YM2.data(), s);
  m2 = 2.0 * s;
  SIMPS(NGRID - 1, kGridStep, fnx.YM4.data(), s);
  m4 = 2.0 * s;
}

float RmsDuration(EntryKind kind, float FREQ, float OMEGA, float DAMP, float DRVT) {
  if (kind != EntryKind::kOscillator) return DRVT;
  const double gamma = static_cast<double>(DRVT) * static_cast<double>(FREQ);
  // With DRVT = 2 and FREQ = 0.5, gamma is 1 and the weight 0.75; DAMP = 0.05 then adds about 4.77
  // s.
  const double gamma3 = gamma * gamma * gamma;
  const double weight = gamma3 / (gamma3 + static_cast<double>(kOneThird));
  const double oscillator_duration = static_cast<double>(DAMP) * static_cast<double>(OMEGA);
  return static_cast<float>(static_cast<double>(DRVT) + weight / oscillator_duration);
}

float PeakFactor(float NE, float NZ, float XI) {
  // NaN goes to the asymptotic form, so it is never cast to an integer.
  if (NE < kSeriesLimit) {
    const int32_t N = static_cast<int32_t>(NE);
    float P = 1.0f;
    float s = 1.0f;
    float sum = 0.0f;
    // NE = 2.7 takes two terms; with XI = 1 the sum is 2 − 1/√2 ≈ 1.293 and the factor about 1.62.
    for (int32_t k = 1; k <= N; ++k) {
      P = P * XI;
      const float term = SeriesBinomial(k, N) * s * P;
      sum = static_cast<float>(static_cast<double>(sum) +
                               static_cast<double>(term) / std::sqrt(static_cast<double>(k)));
      s = -s;
    }
    return kRootHalfPi * sum;
  }
  const double z = std::sqrt(2.0 * std::log(static_cast<double>(NZ)));
  return static_cast<float>(z + static_cast<double>(kEuler) / z);
}

PeakEstimate EstimatePeak(double m0, double m2, double m4, EntryKind kind, float FREQ, float OMEGA,
                          float DAMP, float DRVT, float TWOPI, char& FLAG) {
  PeakEstimate e{};
  e.m0 = m0;
  e.m2 = m2;
  e.m4 = m4;
  e.DRMS = RmsDuration(kind, FREQ, OMEGA, DAMP, DRVT);
  e.RMS = static_cast<float>(std::sqrt(m0 / static_cast<double>(e.DRMS)));
  // Counts use DRVT, not the lengthened DRMS.
  RateAndCount(m0, m2, DRVT, TWOPI, FLAG, e.PFZ, e.NZ);
  RateAndCount(m2, m4, DRVT, TWOPI, FLAG, e.PFE, e.NE);
  e.XI = static_cast<float>(m2 / std::sqrt(m0 * m4));
  e.PF = PeakFactor(e.NE, e.NZ, e.XI);
  e.PEAK = e.PF * e.RMS;
  return e;
}

}  // namespace rvtmatch
