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

// Physical constants as the program stores them (single precision).
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kGravity = 981.0f;  // cm/s^2 per g

}  // namespace rvtmatch
