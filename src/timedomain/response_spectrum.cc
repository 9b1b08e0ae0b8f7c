/*
 * Turns ground motion into peak displacements per oscillator and, for one record, into spectrum
 * points. ResponsePeaksOf chooses between the lane code and the plain loops here, which use
 * RecordPeaks for a single record and PairPeaks for two. ResponseSpectrum wraps the single-record
 * case and scales each peak through SpectrumPointOf.
 */
#include "timedomain/response_spectrum.h"

#include <cmath>
#include <cstdint>

#include "common/kernel_path.h"
#include "common/mathfns.h"
#include "timedomain/oscillator_step.h"
#include "timedomain/response_lanes.h"
#include "timedomain/response_setup.h"
#include "timedomain/rotd.h"

namespace rvtmatch {

namespace {

constexpr double kGravityDouble = 981.0;  // cm/s² per g

// One record, one oscillator: OscillatorPeaks as it stands.
ResponsePeaks RecordPeaks(const GroundMotion& m, const SpectrumOscillator& o) {
  // An empty record gives −1 and a single sample 0; the step loop then does not run and the peaks
  // stay zero.
  const int32_t NS1 = static_cast<int32_t>(m.acc1.size()) - 1;
  const double W = kTwoPiDouble * o.freq;
  const double r = std::sqrt(1.0 - o.damping * o.damping);
  const OscillatorState<double> s =
      OscillatorPeaks(NS1, m.dt, m.acc1.data(), 1.0 / o.freq, W, o.damping, r, kMaxRecordSubSteps);
  ResponsePeaks p;
  p.x1 = s.r1;
  // Testing the last state suffices, since a non-finite x or v carries into every later step. The
  // peak alone would not tell: std::max keeps the old peak when the new value is NaN.
  p.finite = std::isfinite(s.x) && std::isfinite(s.v);
  return p;
}

// A pair, one oscillator: the steps of OscillatorPeaks for both records side
// by side (one rule for both regimes: with NSUB = 1 the slope divided by 1
// and h = dt/1 are the undivided ones), each step observed for the rotation.
ResponsePeaks PairPeaks(const GroundMotion& m, const SpectrumOscillator& o,
                        const RotationTable& rot) {
  const int32_t NS1 = static_cast<int32_t>(m.acc1.size()) - 1;
  const auto [NSUB, k] = ResponseOscillatorOf(m.dt, o);
  const double fsub = static_cast<double>(NSUB);
  const double* A1 = m.acc1.data();
  const double* A2 = m.acc2.data();
  OscillatorState<double> s1, s2;
  RotatedPeaks rotated;
  for (int32_t i = 0; i < NS1; ++i) {
    const double da1 = (A1[i + 1] - A1[i]) / fsub;
    const double da2 = (A2[i + 1] - A2[i]) / fsub;
    double a1 = A1[i], a2 = A2[i];
    for (int32_t j = 0; j < NSUB; ++j) {
      OscillatorStep(k, a1, da1, s1);
      OscillatorStep(k, a2, da2, s2);
      // Both records must have taken this sub-step first, so that the two displacements belong to
      // the same instant.
      ObserveRotated(rot, s1.x, s2.x, rotated);
      a1 = a1 + da1;
      a2 = a2 + da2;
    }
  }
  const RotD rotd = RotDOf(rotated);
  return {s1.r1, s2.r1, rotd.rotd50, rotd.rotd100,
          std::isfinite(s1.x) && std::isfinite(s1.v) && std::isfinite(s2.x) && std::isfinite(s2.v)};
}

}  // namespace

// With dt = 0.01 and T = 0.00001 the ratio is 10000 − 0.01 = 9999.99, which passes and leads to
// 10000 sub-steps.
bool SubStepsWithinBound(double dt, double T) {
  return !(T < 10.0 * dt) || 10.0 * dt / T - 0.01 < static_cast<double>(kMaxRecordSubSteps);
}

// For dt = 0.01 and T = 0.05, 2 − 0.01 truncates to 1 and gives 2 sub-steps. Beyond the bound the
// result is 0, which must not reach h = dt/NSUB.
int32_t SubStepsOf(double dt, double T) {
  return T < 10.0 * dt ? SubStepCountOf(dt, T, kMaxRecordSubSteps) : 1;
}

std::vector<ResponsePeaks> ResponsePeaksOf(const GroundMotion& motion,
                                           std::span<const SpectrumOscillator> oscillators) {
  if (!StraightforwardKernels()) {
    return ResponsePeaksInLanes(BestSimdLevel(), LaneThreads::kAuto, motion, oscillators);
  }
  std::vector<ResponsePeaks> peaks;
  peaks.reserve(oscillators.size());
  if (motion.acc2.empty()) {
    for (const SpectrumOscillator& o : oscillators) peaks.push_back(RecordPeaks(motion, o));
    return peaks;
  }
  const RotationTable rot = MakeRotationTable();
  for (const SpectrumOscillator& o : oscillators) peaks.push_back(PairPeaks(motion, o, rot));
  return peaks;
}

// A peak of 0.01 g·s² at 1 Hz gives psa ≈ 0.395 g, psv ≈ 61.6 cm/s and sd = 9.81 cm.
ResponseSpectrumPoint SpectrumPointOf(double freq, double peak) {
  const double W = kTwoPiDouble * freq;
  return {freq, 1.0 / freq, W * W * peak, W * peak * kGravityDouble, peak * kGravityDouble};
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
