// A reviewer's response spectrum of a written record, independent of the
// program: the exact response of a damped oscillator to ground acceleration
// that is linear between samples (the closed-form step of Nigam and
// Jennings), in double precision, its peak |x| taken at the samples, on a
// grid of a given number of points a decade.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace rvtmatch::testing {

// The closed-form step over h of an oscillator of circular frequency w and
// damping ratio z: x(n+1) = A11 x + A12 v + B11 a(n) + B12 a(n+1), v likewise.
// In any precision R (double here, long double for the suites' spectra).
template <typename R>
struct ExactStep {
  R a11, a12, a21, a22, b11, b12, b21, b22;
};

template <typename R>
inline ExactStep<R> ExactStepOf(R h, R w, R z) {
  const R wd = w * std::sqrt(R(1) - z * z);
  const R e = std::exp(-z * w * h), s = std::sin(wd * h), c = std::cos(wd * h);
  const R zr = z / std::sqrt(R(1) - z * z);
  ExactStep<R> k;
  k.a11 = e * (zr * s + c);
  k.a12 = e * s / wd;
  k.a21 = -w / std::sqrt(R(1) - z * z) * e * s;
  k.a22 = e * (c - zr * s);
  const R t1 = (R(2) * z * z - R(1)) / (w * w * h), t2 = R(2) * z / (w * w * w * h);
  k.b11 = e * ((t1 + z / w) * s / wd + (t2 + R(1) / (w * w)) * c) - t2;
  k.b12 = -e * (t1 * s / wd + t2 * c) - R(1) / (w * w) + t2;
  k.b21 = e * ((t1 + z / w) * (c - zr * s) - (t2 + R(1) / (w * w)) * (wd * s + z * w * c)) +
          R(1) / (w * w * h);
  k.b22 = -e * (t1 * (c - zr * s) - t2 * (wd * s + z * w * c)) - R(1) / (w * w * h);
  return k;
}

// One step from (x, v) under the ground accelerations g0, g1 at its ends.
template <typename R>
inline void Advance(const ExactStep<R>& k, R g0, R g1, R& x, R& v) {
  const R xn = k.a11 * x + k.a12 * v + k.b11 * g0 + k.b12 * g1;
  v = k.a21 * x + k.a22 * v + k.b21 * g0 + k.b22 * g1;
  x = xn;
}

inline double CircularFrequencyOf(double f) { return 2.0 * 3.141592653589793 * f; }

// The relative displacement at every sample (the unit of a times s²) of the
// oscillator of frequency f (Hz), starting at rest.
inline std::vector<double> Displacements(const std::vector<double>& a, double dt, double f,
                                         double damping) {
  const ExactStep<double> k = ExactStepOf(dt, CircularFrequencyOf(f), damping);
  std::vector<double> x(a.size(), 0.0);
  double xn = 0.0, v = 0.0;
  for (size_t n = 0; n + 1 < a.size(); ++n) {
    Advance(k, a[n], a[n + 1], xn, v);
    x[n + 1] = xn;
  }
  return x;
}

// Pseudo-spectral acceleration ω²·max|x| (in the unit of a) of the
// oscillator of frequency f (Hz) and damping ratio `damping`.
inline double PseudoAcceleration(const std::vector<double>& a, double dt, double f,
                                 double damping) {
  const double w = CircularFrequencyOf(f);
  const ExactStep<double> k = ExactStepOf(dt, w, damping);
  double x = 0.0, v = 0.0, peak = 0.0;
  for (size_t n = 0; n + 1 < a.size(); ++n) {
    Advance(k, a[n], a[n + 1], x, v);
    peak = std::max(peak, std::fabs(x));
  }
  return w * w * peak;
}

// Frequencies `per_decade` a decade from `low` (Hz), the first at
// low·10^(offset/per_decade), up to `high`; `high` itself closes the grid.
inline std::vector<double> DecadeGrid(double low, double high, double per_decade,
                                      double offset = 0.0) {
  std::vector<double> f;
  for (int i = 0;; ++i) {
    const double x = low * std::pow(10.0, (i + offset) / per_decade);
    if (x > high * (1.0 - 1e-9)) break;
    f.push_back(x);
  }
  if (offset == 0.0) f.push_back(high);
  return f;
}

// Linear interpolation of a design spectrum (ascending frequencies), the end
// values held outside it: the program's definition of the target between
// its points.
inline double DesignValueAt(const std::vector<double>& freq, const std::vector<double>& value,
                            double f) {
  if (f <= freq.front()) return value.front();
  if (f >= freq.back()) return value.back();
  const size_t j =
      static_cast<size_t>(std::upper_bound(freq.begin(), freq.end(), f) - freq.begin());
  const double t = (f - freq[j - 1]) / (freq[j] - freq[j - 1]);
  return value[j - 1] + t * (value[j] - value[j - 1]);
}

}  // namespace rvtmatch::testing
