// The checked computation behind the `spectrum` command, shared by the
// command and the Python module so that both refuse the same inputs with the
// same messages and give the same digits: a pair's common step and length,
// the oscillators of every damping and frequency, the work bound checked
// before the oscillators run, and every spectrum value checked finite after.
//
// The arguments of a call are checked here too, for both entry points: the
// time step, the samples, the dampings and the oscillators. Records are
// named in messages by the caller's names (file paths for the command,
// argument names from Python). Every refusal is a Failure; an argument
// outside the definition is an ArgumentError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spectrum/response_spectrum.h"
#include "spectrum/rotd.h"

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

// Dampings one call may ask for.
inline constexpr int32_t kMaxDampings = 20;

// A number as the spectrum's messages and table show it: nine significant
// digits, exactly as printf's "%.9g" writes them (infinities and NaN too).
std::string ShownInMessage(double value);

// The same text appended to `out`, without a string of its own: the table's
// writer calls it once a value.
void AppendShown(std::string& out, double value);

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

// Refuses (ArgumentError) a time step that is not a positive finite number
// of seconds; `name` says whose it is ("--dt", "dt of acc").
void CheckTimeStep(const std::string& name, double dt);

// Refuses (ArgumentError) a record holding a sample that is not finite.
void CheckSamples(const std::string& name, std::span<const double> samples);

// Refuses (ArgumentError) no damping, more than kMaxDampings, or one that
// is not a percentage from 0 to below 100; `name` is the option or the
// argument ("--damping", "damping").
void CheckDampings(const std::string& name, std::span<const double> percent);

enum class OscillatorAxis { kFrequency, kPeriod };

// The oscillator frequencies (Hz) of a list of frequencies or of periods
// (s, each turned into 1/T). Refuses (ArgumentError, naming the list
// `name`) an empty list, more than kMaxListEntries values, and a value or
// a frequency that is not positive and finite.
std::vector<double> OscillatorFrequencies(OscillatorAxis axis, const std::string& name,
                                          std::span<const double> values);

// The oscillators when none are given: 100 frequencies log-spaced from 0.1
// to 100 Hz.
std::vector<double> DefaultOscillatorFrequencies();

// Every damping (percent of critical) with every frequency (Hz), damping by
// damping, each in the order given, the dampings checked by CheckDampings
// and the frequencies by OscillatorFrequencies.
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
