// The checked computation behind the `spectrum` command, shared by the
// command and the Python module so that both refuse the same inputs with the
// same messages and give the same digits: a pair's common step and length,
// the oscillators of every damping and frequency, the work bound checked
// before the oscillators run, and every spectrum value checked finite after.
//
// Records are named in messages by the caller's names (file paths for the
// command, argument names from Python). Every refusal is a Failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "timedomain/response_spectrum.h"
#include "timedomain/rotd.h"

namespace rvtmatch {

// Oscillator steps (samples times sub-steps, summed over oscillators and
// dampings) one call may ask for: some seconds of work in vector lanes on two
// cores.
inline constexpr int64_t kMaxOscillatorSteps = 20'000'000'000;

// What one step of a pair counts towards kMaxOscillatorSteps: its two
// components and each of the kRotDAngles rotated responses, which a step
// whose radius is not skipped evaluates (about 100 times the cost of one
// oscillator step in the lanes), so that a pair at the bound takes some
// seconds too, whatever its records.
inline constexpr int64_t kPairStepWork = 2 + kRotDAngles;

// A number as the spectrum's messages show it: nine significant digits.
std::string ShownInMessage(double value);

struct NamedComponent {
  std::string name;  // as messages show it
  size_t samples;
  double dt;  // s
};

struct PairLength {
  size_t samples;       // the common length: the shorter record's
  std::string warning;  // why the longer record is cut, empty when equal
};

// The length both components of a pair are integrated over. Refuses
// components with different time steps.
PairLength CommonPairLength(const NamedComponent& a, const NamedComponent& b);

// Refuses a record of fewer than two samples (no interval to integrate).
void RequireTwoSamples(const std::string& name, size_t samples);

// Every damping (percent of critical) with every frequency (Hz), damping by
// damping, each in the order given.
std::vector<SpectrumOscillator> SpectrumOscillators(std::span<const double> damping_percent,
                                                    std::span<const double> freqs);

// ResponsePeaksOf(motion, oscillators), refused before it starts when an
// oscillator needs more than kMaxRecordSubSteps sub-steps or the work
// (a pair's steps counted kPairStepWork each) exceeds kMaxOscillatorSteps, and after when a
// response or a value of its row is not finite (PSA, PSV and SD of a record; each component's PSA,
// RotD50 and RotD100 of a pair).
// `records` names the record or the pair in messages.
std::vector<ResponsePeaks> CheckedResponsePeaks(const GroundMotion& motion,
                                                std::span<const SpectrumOscillator> oscillators,
                                                const std::string& records);

}  // namespace rvtmatch
