// A response spectrum written for the tests from the textbook recurrence of
// Nigam and Jennings (1969): the exact response of a damped oscillator to
// ground acceleration linear between samples, in long double, the peak
// taken at every sample and at ten sub-steps per oscillator period where
// samples are sparser than that. Independent of the program's oscillator
// (another formulation of the same exact solution).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "dense_spectrum.h"

namespace rvtmatch::testing {

inline long double CircularFrequency(double T) { return 2.0L * 3.14159265358979323846264L / T; }

// The relative displacement (g·s²) after every step and sub-step.
inline std::vector<long double> IndependentDisplacements(const std::vector<double>& acc_g,
                                                         double dt, double damping, double T) {
  using R = long double;
  const int sub = std::max(1, static_cast<int>(std::ceil(10.0 * dt / T)));
  const R h = static_cast<R>(dt) / sub;
  const ExactStep<R> k = ExactStepOf(h, CircularFrequency(T), static_cast<R>(damping));
  R x = 0.0L, v = 0.0L;
  std::vector<R> xs;
  xs.reserve(acc_g.size() * static_cast<size_t>(sub));
  for (size_t i = 0; i + 1 < acc_g.size(); ++i) {
    for (int s = 0; s < sub; ++s) {
      const R g0 = acc_g[i] + (acc_g[i + 1] - acc_g[i]) * static_cast<R>(s) / sub;
      const R g1 = acc_g[i] + (acc_g[i + 1] - acc_g[i]) * static_cast<R>(s + 1) / sub;
      Advance(k, g0, g1, x, v);
      xs.push_back(x);
    }
  }
  return xs;
}

inline double IndependentPsa(const std::vector<double>& acc_g, double dt, double damping,
                             double T) {
  long double peak = 0.0L;
  for (const long double x : IndependentDisplacements(acc_g, dt, damping, T)) {
    peak = std::max(peak, std::fabs(x));
  }
  const long double w = CircularFrequency(T);
  return static_cast<double>(w * w * peak);
}

// The largest radius of the pair's oscillator responses, w²·max √(x1² + x2²)
// over the common samples: the peak over every direction. RotD100 over 180
// directions a degree apart lies between it times cos(0.5°) and it.
inline double IndependentMaxRadiusPsa(const std::vector<double>& acc1_g,
                                      const std::vector<double>& acc2_g, double dt, double damping,
                                      double T) {
  const size_t n = std::min(acc1_g.size(), acc2_g.size());
  const std::vector<double> a1(acc1_g.begin(), acc1_g.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<double> a2(acc2_g.begin(), acc2_g.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<long double> x1 = IndependentDisplacements(a1, dt, damping, T);
  const std::vector<long double> x2 = IndependentDisplacements(a2, dt, damping, T);
  long double peak = 0.0L;
  for (size_t i = 0; i < x1.size(); ++i) peak = std::max(peak, x1[i] * x1[i] + x2[i] * x2[i]);
  const long double w = CircularFrequency(T);
  return static_cast<double>(w * w * std::sqrt(peak));
}

}  // namespace rvtmatch::testing
