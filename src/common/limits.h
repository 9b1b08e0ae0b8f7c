// Fixed capacities of the run's storage. Each is a checked limit: input that
// would exceed one ends the run with a message naming the file and record.
#pragma once

#include <cstdint>

namespace rvtmatch {

inline constexpr int32_t kMaxFreq = 350;        // entries of the frequency list
inline constexpr int32_t kMaxTarget = 303;      // design-spectrum points
inline constexpr int32_t kMaxAmp = 32769;       // amplification pairs
inline constexpr int32_t kMaxBins = 32769;      // non-negative transform bins
inline constexpr int32_t MAXT = 65536;          // seed and synthetic samples
inline constexpr int32_t NGRID = 30000;         // fine random-vibration grid
inline constexpr int32_t kMaxFilterOrder = 20;  // Butterworth pole table
// Sub-steps of an oscillator per sample interval of a record: periods below
// about DT/100 (frequencies above 100/DT, two hundred times the Nyquist
// frequency) are refused. It bounds the work of a response spectrum at
// 1000 oscillator steps per sample and oscillator.
inline constexpr int32_t kMaxSubSteps = 1000;

// Longest distance of the source and path the deck may give (km).
inline constexpr float kEarthCircumference = 40075.0f;
// Magnitudes allowed for the factors of the deck (amplification factors,
// design spectrum values, normalizing factors): far beyond any that has a
// meaning, and narrow enough that their products and squares stay finite
// in single precision.
inline constexpr float kMinFactor = 1.0e-10f;
inline constexpr float kMaxFactor = 1.0e10f;

// π once for each precision, the program's single and the double kernels';
// doubling is exact, so 2π is 6.2831855f and 6.283185307179586.
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr double kPiDouble = 3.141592653589793;
inline constexpr double kTwoPiDouble = 2.0 * kPiDouble;
// Gravity, cm/s² per g (9.81 m/s² is kGravity / 100, correctly rounded).
inline constexpr float kGravity = 981.0f;

}  // namespace rvtmatch
