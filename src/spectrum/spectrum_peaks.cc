#include "spectrum/spectrum_peaks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/error.h"
#include "spectrum/spectrum_record.h"

namespace rvtmatch {
namespace {

void CheckWork(const GroundMotion& m, std::span<const SpectrumOscillator> oscillators,
               const std::string& records) {
  const int64_t per_step = m.acc2.empty() ? 1 : kPairStepWork;
  const auto NS1 = static_cast<int64_t>(m.acc1.size()) - 1;
  int64_t steps = 0;
  for (const SpectrumOscillator& o : oscillators) {
    const double T = 1.0 / o.freq;
    if (!SubStepsWithinBound(m.dt, T)) {
      throw Failure("the oscillator of period " + ShownInMessage(T) + " s needs more than " +
                    std::to_string(kMaxRecordSubSteps) + " sub-steps per time step of " +
                    ShownInMessage(m.dt) + " s of " + records +
                    " (periods below DT/1000 are refused)");
    }
    steps += NS1 * SubStepsOf(m.dt, T, kMaxRecordSubSteps) * per_step;
  }
  if (steps > kMaxOscillatorSteps) {
    const std::string counted =
        m.acc2.empty() ? ""
                       : " (a step of a pair counts " + std::to_string(kPairStepWork) +
                             ": both components and the " + std::to_string(kRotDAngles) +
                             " rotated responses of RotD)";
    throw Failure("the spectrum of " + records + " would take " + std::to_string(steps) +
                  " oscillator steps" + counted + ", more than the " +
                  std::to_string(kMaxOscillatorSteps) +
                  " one call may take; ask for fewer oscillators or dampings");
  }
}

// Whether every value that the row of the oscillator shows is finite: PSA,
// PSV and SD of one record; each component's PSA, RotD50 and RotD100 of a
// pair.
bool RowFinite(const SpectrumOscillator& o, const ResponsePeaks& p, bool pair) {
  const ResponseSpectrumPoint x1 = SpectrumPointOf(o.freq, p.x1);
  bool finite =
      p.finite && std::isfinite(x1.freq) && std::isfinite(x1.period) && std::isfinite(x1.psa);
  if (!pair) return finite && std::isfinite(x1.psv) && std::isfinite(x1.sd);
  for (const double x : {p.x2, p.rotd50, p.rotd100}) {
    finite = finite && std::isfinite(SpectrumPointOf(o.freq, x).psa);
  }
  return finite;
}

}  // namespace

void AppendShown(std::string& out, double value) {
  // The general format at a precision is defined as printf's %g at that
  // precision, and written exactly, but without printf's format parsing and
  // multiple-precision digit generation.
  constexpr int kShownDigits = 9;
  char text[32];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, kShownDigits);
  out.append(text, r.ptr);
}

std::string ShownInMessage(double value) {
  std::string text;
  AppendShown(text, value);
  return text;
}

PairLength CommonPairLength(const NamedComponent& a, const NamedComponent& b) {
  if (a.dt != b.dt) {
    throw Failure("the components of a pair need the same time step: " + a.name + " has DT = " +
                  ShownInMessage(a.dt) + " s, " + b.name + " " + ShownInMessage(b.dt) + " s");
  }
  const size_t n = std::min(a.samples, b.samples);
  if (a.samples == b.samples) return {n, {}};
  return {n, a.name + " has " + std::to_string(a.samples) + " samples and " + b.name + " " +
                 std::to_string(b.samples) + "; the first " + std::to_string(n) +
                 " of each are used"};
}

void RequireTwoSamples(const std::string& name, size_t samples) {
  if (samples < 2) {
    throw Failure("the record " + name + " has " + std::to_string(samples) +
                  " sample(s); at least two are needed");
  }
}

void CheckTimeStep(const std::string& name, double dt) {
  if (!(dt > 0.0 && std::isfinite(dt))) {
    throw ArgumentError(name + " = " + ShownInMessage(dt) +
                        " is not a time step: it must be a positive finite number of seconds");
  }
}

void CheckSamples(const std::string& name, std::span<const double> samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (!std::isfinite(samples[i])) {
      throw ArgumentError("the record " + name + " holds a sample that is not finite (sample " +
                          std::to_string(i + 1) + " of " + std::to_string(samples.size()) + ": " +
                          ShownInMessage(samples[i]) + ")");
    }
  }
}

void CheckDampings(const std::string& name, std::span<const double> percent) {
  if (percent.empty()) throw ArgumentError(name + " needs at least one damping (percent)");
  if (percent.size() > static_cast<size_t>(kMaxDampings)) {
    throw ArgumentError(name + " takes at most " + std::to_string(kMaxDampings) + " values");
  }
  for (const double d : percent) {
    if (!(d >= 0.0 && d < 100.0)) {
      throw ArgumentError(name + " needs percentages from 0 to below 100, not '" +
                          ShownInMessage(d) + "'");
    }
  }
}

std::vector<double> OscillatorFrequencies(OscillatorAxis axis, const std::string& name,
                                          std::span<const double> values) {
  const char* what = axis == OscillatorAxis::kPeriod ? "periods (s)" : "frequencies (Hz)";
  if (values.empty()) throw ArgumentError(name + " holds no oscillator " + what);
  if (values.size() > static_cast<size_t>(kMaxListEntries)) {
    throw ArgumentError(name + " holds " + std::to_string(values.size()) +
                        " oscillators, more than " + std::to_string(kMaxListEntries));
  }
  std::vector<double> freqs;
  freqs.reserve(values.size());
  for (const double v : values) {
    const double f = axis == OscillatorAxis::kPeriod ? 1.0 / v : v;
    if (!(v > 0.0 && std::isfinite(v) && f > 0.0 && std::isfinite(f))) {
      throw ArgumentError(name + " needs positive finite " + what + ", not '" + ShownInMessage(v) +
                          "'");
    }
    freqs.push_back(f);
  }
  return freqs;
}

std::vector<double> DefaultOscillatorFrequencies() {
  std::vector<double> freqs;
  for (int i = 0; i < 100; ++i) freqs.push_back(0.1 * std::pow(10.0, 3.0 * i / 99.0));
  return freqs;
}

std::vector<SpectrumOscillator> SpectrumOscillators(std::span<const double> damping_percent,
                                                    std::span<const double> freqs) {
  CheckDampings("damping", damping_percent);
  OscillatorFrequencies(OscillatorAxis::kFrequency, "freqs", freqs);
  std::vector<SpectrumOscillator> oscillators;
  oscillators.reserve(damping_percent.size() * freqs.size());
  for (const double percent : damping_percent) {
    for (const double f : freqs) oscillators.push_back({f, percent / 100.0});
  }
  return oscillators;
}

std::vector<ResponsePeaks> CheckedResponsePeaks(const GroundMotion& motion,
                                                std::span<const SpectrumOscillator> oscillators,
                                                const std::string& records) {
  CheckTimeStep("dt of " + records, motion.dt);
  CheckSamples(records, motion.acc1);
  CheckSamples(records, motion.acc2);
  CheckWork(motion, oscillators, records);
  std::vector<ResponsePeaks> peaks = ResponsePeaksOf(motion, oscillators);
  const bool pair = !motion.acc2.empty();
  for (size_t i = 0; i < oscillators.size(); ++i) {
    if (!RowFinite(oscillators[i], peaks[i], pair)) {
      throw Failure(
          "the response of the oscillator of " + ShownInMessage(oscillators[i].freq) + " Hz (" +
          ShownInMessage(100.0 * oscillators[i].damping) + " % damping) to " + records +
          " is not finite: its samples or its time step DT = " + ShownInMessage(motion.dt) +
          " s are beyond what double precision carries for this oscillator");
    }
  }
  return peaks;
}

}  // namespace rvtmatch
