#include "spectrum/response_spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/kernel_path.h"
#include "common/mathfns.h"
#include "oscillator/setup.h"
#include "oscillator/transition.h"
#include "spectrum/response_lanes.h"
#include "spectrum/rotd.h"

namespace rvtmatch {

namespace {

// One oscillator under one record (A2 null) or a pair: NSUB steps of h per
// sample interval, a0 starting at the sample and advancing by the interval's
// slope divided by NSUB after each step (with NSUB = 1 the slope divided by
// 1 is the undivided one), the peaks taken after every step, each step of a
// pair observed for the rotation.
ResponsePeaks OscillatorPeaksOf(const GroundMotion& m, const SpectrumOscillator& o,
                                const RotationTable* rot) {
  const int32_t NS1 = static_cast<int32_t>(m.acc1.size()) - 1;
  const auto [NSUB, k] = SetUpTransition(m.dt, o.freq, o.damping);
  const double fsub = static_cast<double>(NSUB);
  const double* A1 = m.acc1.data();
  const double* A2 = rot != nullptr ? m.acc2.data() : nullptr;
  double x1 = 0.0, v1 = 0.0, x2 = 0.0, v2 = 0.0;
  ResponsePeaks p;
  RotatedPeaks rotated;
  for (int32_t i = 0; i < NS1; ++i) {
    const double da1 = (A1[i + 1] - A1[i]) / fsub;
    const double da2 = A2 != nullptr ? (A2[i + 1] - A2[i]) / fsub : 0.0;
    double a1 = A1[i], a2 = A2 != nullptr ? A2[i] : 0.0;
    for (int32_t j = 0; j < NSUB; ++j) {
      AdvanceTransition(k, a1, da1, x1, v1);
      p.x1 = std::max(p.x1, std::fabs(x1));
      a1 = a1 + da1;
      if (A2 == nullptr) continue;
      AdvanceTransition(k, a2, da2, x2, v2);
      p.x2 = std::max(p.x2, std::fabs(x2));
      ObserveRotated(*rot, x1, x2, rotated);
      a2 = a2 + da2;
    }
  }
  p.finite = std::isfinite(x1) && std::isfinite(v1) && std::isfinite(x2) && std::isfinite(v2);
  if (A2 == nullptr) return p;
  const RotD rotd = RotDOf(rotated);
  p.rotd50 = rotd.rotd50;
  p.rotd100 = rotd.rotd100;
  return p;
}

}  // namespace

bool SubStepsWithinBound(double dt, double T) {
  return !(T < 10.0 * dt) || 10.0 * dt / T - 0.01 < static_cast<double>(kMaxRecordSubSteps);
}

std::vector<ResponsePeaks> ResponsePeaksOf(const GroundMotion& motion,
                                           std::span<const SpectrumOscillator> oscillators) {
  if (!StraightforwardKernels()) {
    return ResponsePeaksInLanes(BestSimdLevel(), LaneThreads::kAuto, motion, oscillators);
  }
  std::vector<ResponsePeaks> peaks;
  peaks.reserve(oscillators.size());
  const bool pair = !motion.acc2.empty();
  const RotationTable rot = pair ? MakeRotationTable() : RotationTable{};
  for (const SpectrumOscillator& o : oscillators) {
    peaks.push_back(OscillatorPeaksOf(motion, o, pair ? &rot : nullptr));
  }
  return peaks;
}

ResponseSpectrumPoint SpectrumPointOf(double freq, double peak) {
  const double W = kTwoPiDouble * freq;
  const double g = static_cast<double>(kGravity);
  return {freq, 1.0 / freq, W * W * peak, W * peak * g, peak * g};
}

std::vector<ResponseSpectrumPoint> ResponseSpectrum(const std::vector<double>& acc_g, double dt,
                                                    double damping_fraction,
                                                    const std::vector<double>& freqs) {
  std::vector<SpectrumOscillator> oscillators;
  for (const double f : freqs) oscillators.push_back({f, damping_fraction});
  const std::vector<ResponsePeaks> peaks = ResponsePeaksOf({acc_g, {}, dt}, oscillators);
  std::vector<ResponseSpectrumPoint> points;
  points.reserve(freqs.size());
  for (size_t i = 0; i < freqs.size(); ++i)
    points.push_back(SpectrumPointOf(freqs[i], peaks[i].x1));
  return points;
}

}  // namespace rvtmatch
