#include "spectrum/response_spectrum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "oscillator/setup.h"
#include "timedomain/spect.h"

namespace rvtmatch {
namespace {

std::string PeerDir() { return std::string(RVTMATCH_TEST_DATA_DIR) + "/peer/"; }

// A PEER NGA-West2 .AT2 record: four header lines, the fourth
// "NPTS=  n, DT=   dt SEC", then the samples in g.
struct PeerRecord {
  double dt = 0.0;
  std::vector<double> acc;
};

PeerRecord ReadAt2(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  PeerRecord r;
  const size_t npts_at = line.find("NPTS=");
  const size_t dt_at = line.find("DT=");
  const long npts = std::stol(line.substr(npts_at + 5));
  r.dt = std::stod(line.substr(dt_at + 3));
  double a = 0.0;
  while (in >> a) r.acc.push_back(a);
  EXPECT_EQ(static_cast<long>(r.acc.size()), npts) << path;
  return r;
}

// Published 5 %-damped PSA by file: (period s, PSA g) in file order.
std::map<std::string, std::vector<std::pair<double, double>>> PublishedPsa() {
  std::ifstream in(std::string(RVTMATCH_TEST_DATA_DIR) + "/peer/psa_5pct.tsv");
  std::map<std::string, std::vector<std::pair<double, double>>> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string rsn, file;
    double period = 0.0, psa = 0.0;
    fields >> rsn >> file >> period >> psa;
    table[file].push_back({period, psa});
  }
  return table;
}

TEST(ResponseSpectrum, ReproducesThePublishedSpectraOfFourRecordedComponents) {
  // The published values carry 7 significant digits; the exact oscillator
  // in double agrees with them to at most 7.3e-5 (at 20 s; below 1e-5 up to
  // a few seconds). The same recurrence in single precision departs by up
  // to 7.6 % at 20 s, so this bound tells the two apart.
  constexpr double kPublishedRel = 1e-4;
  const auto published = PublishedPsa();
  ASSERT_EQ(published.size(), 4u);
  for (const auto& [file, rows] : published) {
    ASSERT_EQ(rows.size(), 111u) << file;
    const PeerRecord rec = ReadAt2(std::string(RVTMATCH_TEST_DATA_DIR) + "/peer/" + file);
    std::vector<double> freqs;
    for (const auto& [period, psa] : rows) freqs.push_back(1.0 / period);
    const std::vector<ResponseSpectrumPoint> points =
        ResponseSpectrum(rec.acc, rec.dt, 0.05, freqs);
    ASSERT_EQ(points.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(points[i].psa / rows[i].second, 1.0, kPublishedRel)
          << file << " at T = " << rows[i].first << " s";
    }
  }
}

TEST(ResponseSpectrum, PairsOfRecordedComponentsKeepThePublishedSpectraAndOrderTheirRotD) {
  // The two records' components as pairs: each component's PSA agrees with
  // the published values as it does alone, and the rotated peaks keep their
  // order: RotD50 ≤ RotD100, the component at 0° is one of the angles
  // (RotD100 ≥ PSA h1), 90° nearly (cos 90° is 6e-17, not 0), and no angle
  // exceeds the peak radius (RotD100 ≤ hypot(PSA h1, PSA h2)).
  constexpr double kPublishedRel = 1e-4;
  constexpr double kTableRounding = 1e-15;
  const auto published = PublishedPsa();
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"RSN8883_14383980_13849360.AT2", "RSN8883_14383980_13849090.AT2"},
      {"RSN8884_14383980_13873360.AT2", "RSN8884_14383980_13873090.AT2"}};
  for (const auto& [h1_file, h2_file] : pairs) {
    const PeerRecord h1 = ReadAt2(PeerDir() + h1_file), h2 = ReadAt2(PeerDir() + h2_file);
    ASSERT_EQ(h1.dt, h2.dt);
    ASSERT_EQ(h1.acc.size(), h2.acc.size());
    const auto& rows1 = published.at(h1_file);
    const auto& rows2 = published.at(h2_file);
    std::vector<SpectrumOscillator> osc;
    for (const auto& [period, psa] : rows1) osc.push_back({1.0 / period, 0.05});
    const std::vector<ResponsePeaks> peaks = ResponsePeaksOf({h1.acc, h2.acc, h1.dt}, osc);
    for (size_t i = 0; i < osc.size(); ++i) {
      const double w2 = std::pow(2.0 * std::numbers::pi * osc[i].freq, 2);
      const double psa1 = w2 * peaks[i].x1, psa2 = w2 * peaks[i].x2;
      const std::string at = h1_file + " at T = " + std::to_string(rows1[i].first) + " s";
      EXPECT_NEAR(psa1 / rows1[i].second, 1.0, kPublishedRel) << at;
      EXPECT_NEAR(psa2 / rows2[i].second, 1.0, kPublishedRel) << at;
      EXPECT_LE(peaks[i].rotd50, peaks[i].rotd100) << at;
      EXPECT_GE(peaks[i].rotd100, peaks[i].x1) << at;
      EXPECT_GE(peaks[i].rotd100, peaks[i].x2 * (1.0 - kTableRounding)) << at;
      EXPECT_LE(peaks[i].rotd100, std::hypot(peaks[i].x1, peaks[i].x2) * (1.0 + kTableRounding))
          << at;
    }
  }
}

TEST(ResponseSpectrum, SubStepBoundIsDecidedWithoutOverflow) {
  // NSUB = trunc(10·dt/T − 0.01) + 1 ≤ 10000 holds down to T = dt/1000;
  // absurd values decide without converting to an integer.
  struct Case {
    double dt, T;
    bool within;
    int32_t nsub;  // when within
  };
  const double kInf = std::numeric_limits<double>::infinity();
  for (const Case c :
       {Case{0.01, 0.1, true, 1}, Case{0.01, 0.05, true, 2},
        Case{0.005, 0.005 / 1000.0, true, 10000}, Case{0.005, 0.005 / 1000.01, false, 0},
        Case{0.005, 1e-12, false, 0}, Case{1e300, 1.0, false, 0}, Case{0.005, 1e-308, false, 0},
        Case{0.005, 0.0, false, 0}, Case{1e300, 1e308, true, 1}, Case{1e-300, 1.0, true, 1},
        Case{0.005, kInf, true, 1}}) {
    EXPECT_EQ(SubStepsWithinBound(c.dt, c.T), c.within) << c.dt << ", " << c.T;
    if (c.within) {
      EXPECT_EQ(SubStepsOf(c.dt, c.T, kMaxRecordSubSteps), c.nsub) << c.dt << ", " << c.T;
    }
  }
}

TEST(ResponseSpectrum, StepOfGroundAccelerationOvershootsByTheClosedForm) {
  // A constant ground acceleration A from rest: x(t) = −A/ω²·(1 − e^{−ξωt}
  // (cos ωd·t + ξω/ωd·sin ωd·t)), first and largest overshoot at t = π/ωd,
  // so PSA = A·(1 + exp(−πξ/sqrt(1 − ξ²))). The damped half-periods below
  // fall exactly on a step: 25 samples, and 7 sub-steps of dt/3 (between two
  // samples, so only the sub-step sampling finds the peak). The integrator
  // is exact for this input; what is left is double rounding over a few
  // hundred steps.
  constexpr double kDoubleRounding = 1e-12;
  const double dt = 0.01, A = 0.3, xi = 0.05;
  const std::vector<double> acc(400, A);
  const double root = std::sqrt(1.0 - xi * xi);
  struct Case {
    double damped_half_period;  // s
    bool sub_stepped;
  };
  for (const Case c : {Case{25 * dt, false}, Case{7 * dt / 3, true}}) {
    const double T = 2.0 * c.damped_half_period * root;
    ASSERT_EQ(T < 10.0 * dt, c.sub_stepped);
    if (c.sub_stepped) {
      ASSERT_EQ(SubStepsOf(dt, T, kMaxRecordSubSteps), 3);
    }
    const ResponseSpectrumPoint p = ResponseSpectrum(acc, dt, xi, {1.0 / T}).front();
    const double expected = A * (1.0 + std::exp(-std::numbers::pi * xi / root));
    EXPECT_NEAR(p.psa / expected, 1.0, kDoubleRounding) << "half period " << c.damped_half_period;
    const double w = 2.0 * std::numbers::pi / T;
    EXPECT_NEAR(p.sd / (expected / (w * w) * 981.0), 1.0, kDoubleRounding);
    EXPECT_NEAR(p.psv / (expected / w * 981.0), 1.0, kDoubleRounding);
    EXPECT_NEAR(p.period, T, 1e-15);
  }
}

TEST(ResponseSpectrum, LongSineReachesTheSteadyStateAmplitude) {
  // a_g = sin(2π·1 Hz·t) switched on by a 30 s cosine ramp, then 20 s steady:
  // steady |x| = 1/sqrt((ω² − Ω²)² + (2ξωΩ)²). At dt = 0.002 s the
  // linear segments lower the drive by (Ωdt)²/12 = 1.3e-5 and sampling the
  // peak at steps misses at most (Ωdt)²/8 = 2e-5 (measured at most 2.6e-5
  // in all); the ramp transients of these oscillators (ξω ≥ 0.6/s) have
  // decayed. A wrong constant of the step misses by far more.
  constexpr double kSteadyStateRel = 5e-5;
  const double dt = 0.002, xi = 0.05, fd = 1.0;
  const int32_t n = 25000;
  std::vector<double> acc(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double t = i * dt;
    const double env = t < 30.0 ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / 30.0) : 1.0;
    acc[static_cast<size_t>(i)] = env * std::sin(2.0 * std::numbers::pi * fd * t);
  }
  // 100 Hz is sub-stepped (T = 0.01 s < 10·dt, NSUB = 2).
  const std::vector<double> freqs = {2.0, 5.0, 20.0, 100.0};
  const std::vector<ResponseSpectrumPoint> points = ResponseSpectrum(acc, dt, xi, freqs);
  const double wf = 2.0 * std::numbers::pi * fd;
  for (const ResponseSpectrumPoint& p : points) {
    const double w = 2.0 * std::numbers::pi * p.freq;
    const double X = 1.0 / std::hypot(w * w - wf * wf, 2.0 * xi * w * wf);
    EXPECT_NEAR(p.sd / (X * 981.0), 1.0, kSteadyStateRel) << p.freq << " Hz";
    EXPECT_NEAR(p.psa / (w * w * X), 1.0, kSteadyStateRel) << p.freq << " Hz";
  }
}

// x(t) at every sample of an oscillator of period T (s) and damping xi from
// rest under acc (g, linear between samples, step dt), by the classical
// Runge–Kutta rule on x'' = −a − 2ξω·x' − ω²·x in long double with `sub`
// steps per sample interval: an integration independent of the exact step,
// whose truncation (ω·h)⁵ is below long-double rounding at the steps used.
// T = infinity gives the ground displacement (with a minus sign).
std::vector<long double> RungeKuttaHistory(const std::vector<double>& acc, double dt, double T,
                                           double xi, int sub) {
  const long double w = std::isinf(T) ? 0.0L : 2.0L * std::numbers::pi_v<long double> / T;
  const long double h = static_cast<long double>(dt) / sub;
  std::vector<long double> x_at{0.0L};
  long double x = 0.0L, v = 0.0L;
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    const long double a0 = acc[i], slope = (static_cast<long double>(acc[i + 1]) - a0) / dt;
    for (int j = 0; j < sub; ++j) {
      const long double t = j * h;
      auto f = [&](long double tt, long double xx, long double vv) {
        return -(a0 + slope * tt) - 2.0L * xi * w * vv - w * w * xx;
      };
      const long double k1x = v, k1v = f(t, x, v);
      const long double k2x = v + h / 2 * k1v, k2v = f(t + h / 2, x + h / 2 * k1x, v + h / 2 * k1v);
      const long double k3x = v + h / 2 * k2v, k3v = f(t + h / 2, x + h / 2 * k2x, v + h / 2 * k2v);
      const long double k4x = v + h * k3v, k4v = f(t + h, x + h * k3x, v + h * k3v);
      x += h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
      v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
    x_at.push_back(x);
  }
  return x_at;
}

long double PeakOf(const std::vector<long double>& x) {
  long double peak = 0.0L;
  for (const long double value : x) peak = std::max(peak, std::fabs(value));
  return peak;
}

TEST(ResponseSpectrum, LongPeriodsTendToThePeakGroundDisplacementAndZeroAcceleration) {
  // A 1-s record (a sine burst with noise, so it ends moving): as the period
  // grows from 10 s to 1e300 s the relative displacement tends to minus the
  // ground displacement, so SD tends to the peak ground displacement (38 cm)
  // and PSA = ω²·SD to zero. The exact step keeps its digits there (the
  // recurrence with a0/ω² and 2ξΔa/(ω³h) in its terms gives 5037 cm at
  // T = 1e6 s); what is left is rounding over 100 steps, measured at most
  // 1.5e-14 of SD against the long-double integration.
  constexpr double kDoubleRoundingRel = 1e-12;
  // At T = 1e6 s the oscillator still departs from the free mass by about
  // ξω times the duration (3e-7 measured).
  constexpr double kFreeMassRel = 1e-5;
  const double dt = 0.01;
  std::mt19937 gen(30u);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::vector<double> acc(101);
  for (size_t i = 0; i < acc.size(); ++i) {
    acc[i] = 0.4 * std::sin(2.0 * std::numbers::pi * 1.5 * i * dt) + noise(gen);
  }
  const long double pgd = PeakOf(RungeKuttaHistory(acc, dt, INFINITY, 0.0, 1));
  struct Case {
    double T, xi;
  };
  double last_psa = INFINITY, last_T = 0.0;
  for (const Case c : {Case{10.0, 0.05}, Case{1e3, 0.05}, Case{1e4, 0.9}, Case{1e6, 0.05},
                       Case{1e6, 0.0}, Case{1e9, 0.05}, Case{1e300, 0.05}}) {
    const ResponseSpectrumPoint p = ResponseSpectrum(acc, dt, c.xi, {1.0 / c.T}).front();
    const long double expected =
        c.T > 1e9 ? pgd : PeakOf(RungeKuttaHistory(acc, dt, c.T, c.xi, 50));
    EXPECT_NEAR(p.sd / (981.0 * static_cast<double>(expected)), 1.0, kDoubleRoundingRel)
        << "T = " << c.T << " s, damping " << c.xi;
    if (c.T > last_T) {
      EXPECT_LT(p.psa, last_psa) << "T = " << c.T << " s";
    }
    if (c.T >= 1e6) {
      EXPECT_NEAR(p.sd / (981.0 * static_cast<double>(pgd)), 1.0, kFreeMassRel)
          << "T = " << c.T << " s";
    }
    last_psa = p.psa;
    last_T = c.T;
  }
  EXPECT_EQ(ResponseSpectrum(acc, dt, 0.05, {1e-300}).front().psa, 0.0);
}

TEST(ResponseSpectrum, FewerThanTwoSamplesGiveZeros) {
  for (const std::vector<double>& acc : {std::vector<double>{}, std::vector<double>{0.4}}) {
    const ResponseSpectrumPoint p = ResponseSpectrum(acc, 0.01, 0.05, {2.0}).front();
    EXPECT_EQ(p.psa, 0.0);
    EXPECT_EQ(p.sd, 0.0);
    EXPECT_EQ(p.freq, 2.0);
    EXPECT_EQ(p.period, 0.5);
  }
}

}  // namespace
}  // namespace rvtmatch
