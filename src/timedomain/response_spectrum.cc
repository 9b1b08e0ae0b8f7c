#include "timedomain/response_spectrum.h"

#include <cmath>
#include <cstdint>

#include "common/mathfns.h"
#include "timedomain/oscillator_step.h"

namespace rvtmatch {

namespace {

constexpr double kTwoPiDouble = 6.283185307179586;
constexpr double kGravityDouble = 981.0;  // cm/s² per g

}  // namespace

std::vector<ResponseSpectrumPoint> ResponseSpectrum(const std::vector<double>& acc_g, double dt,
                                                    double damping_fraction,
                                                    const std::vector<double>& freqs) {
  const int32_t NS1 = static_cast<int32_t>(acc_g.size()) - 1;
  const double r = std::sqrt(1.0 - damping_fraction * damping_fraction);
  std::vector<ResponseSpectrumPoint> points;
  points.reserve(freqs.size());
  for (const double f : freqs) {
    const double W = kTwoPiDouble * f;
    const double T = 1.0 / f;
    const double peak = OscillatorPeaks(NS1, dt, acc_g.data(), T, W, damping_fraction, r).r1;
    points.push_back({f, T, W * W * peak, W * peak * kGravityDouble, peak * kGravityDouble});
  }
  return points;
}

}  // namespace rvtmatch
