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

// Pseudo-spectral acceleration ω²·max|x| (in the unit of a) of the
// oscillator of frequency f (Hz) and damping ratio `damping`.
inline double PseudoAcceleration(const std::vector<double>& a, double dt, double f,
                                 double damping) {
  const double w = 2.0 * 3.141592653589793 * f;
  const double z = damping;
  const double wd = w * std::sqrt(1.0 - z * z);
  const double e = std::exp(-z * w * dt), s = std::sin(wd * dt), c = std::cos(wd * dt);
  const double zr = z / std::sqrt(1.0 - z * z);
  // x(n+1) = A11 x + A12 v + B11 a(n) + B12 a(n+1); v likewise.
  const double a11 = e * (zr * s + c), a12 = e * s / wd;
  const double a21 = -w / std::sqrt(1.0 - z * z) * e * s, a22 = e * (c - zr * s);
  const double t1 = (2.0 * z * z - 1.0) / (w * w * dt), t2 = 2.0 * z / (w * w * w * dt);
  const double b11 = e * ((t1 + z / w) * s / wd + (t2 + 1.0 / (w * w)) * c) - t2;
  const double b12 = -e * (t1 * s / wd + t2 * c) - 1.0 / (w * w) + t2;
  const double b21 =
      e * ((t1 + z / w) * (c - zr * s) - (t2 + 1.0 / (w * w)) * (wd * s + z * w * c)) +
      1.0 / (w * w * dt);
  const double b22 = -e * (t1 * (c - zr * s) - t2 * (wd * s + z * w * c)) - 1.0 / (w * w * dt);
  double x = 0.0, v = 0.0, peak = 0.0;
  for (size_t n = 0; n + 1 < a.size(); ++n) {
    const double xn = a11 * x + a12 * v + b11 * a[n] + b12 * a[n + 1];
    v = a21 * x + a22 * v + b21 * a[n] + b22 * a[n + 1];
    x = xn;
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
