// The lane engine of the single-precision oscillators (oscillator/step.h):
// SPECT's peaks and the wavelet finish's peak tracking, one oscillator per
// vector lane at every instruction-set level, on one core or two
// (oscillator/lane_plan.h).
//
// Every lane runs AdvanceOscillator<float> in the scalar order of
// operations. Per sample interval Δa = A(i+1) − A(i), divided by NSUB for a
// sub-stepped oscillator (with NSUB = 1 the undivided slope, the same
// number), a0 = A(i), then NSUB sub-steps, a0 advancing by Δa after each;
// the peak is taken after every step or sub-step. So a lane's peak |x| is
// RES(1) of CMPMAX/UCMPMX to the bit, and the level, the batching and the
// cores change the speed, never a digit. A tracked peak also keeps x,
// signed, where |x| first reached its peak, and that sample (0-based; a
// sub-step counts for the nearer sample, the earlier one at a tie).
#pragma once

#include <cstdint>
#include <span>

#include "common/simd.h"
#include "common/two_part.h"
#include "oscillator/setup.h"

namespace rvtmatch {

// Vectors integrated side by side in one batch: several independent ones
// keep the divider busy while each waits for its own division.
inline constexpr int32_t kFloatLaneBatch = 6;

struct alignas(64) FloatLaneUnit {
  // The constants by lane; the first LaneCount(level) lanes are used.
  OscillatorConstants<float> k[kMaxFloatLanes];
  float x[kMaxFloatLanes];     // out: peak |x|, or (tracked) x at the peak (g·s²)
  int32_t at[kMaxFloatLanes];  // out (tracked): the sample of the peak
  int32_t NSUB = 1;
};

inline void PutConstants(const OscillatorConstants<float>& c, int32_t lane, FloatLaneUnit& u) {
  u.k[lane] = c;
}

enum class PeakKind { kMagnitude, kTracked };

struct LanePeak {
  float x = 0.0f;  // peak |x|, or (tracked) x at the peak; 0 for a refused oscillator
  int32_t at = 0;  // tracked: its sample
};

// Integrates units[0..count) (1 ≤ count ≤ kFloatLaneBatch, NSUB ≥ 1,
// packed for the lanes of RunnableLevel(level), the level it runs at) over
// A(1..NS1+1) from rest and writes each unit's outputs.
void RunFloatLaneBatch(SimdLevel level, PeakKind kind, const float A[], int32_t NS1,
                       FloatLaneUnit* const units[], int32_t count);

// The peak of every oscillator over A(1..NS1+1) from rest, in its order
// (peaks.size() == oscillators.size()); an oscillator of NSUB 0 takes no
// step.
void FloatPeaksInLanes(SimdLevel level, LaneThreads threads, PeakKind kind, const float A[],
                       int32_t NS1, std::span<const OscillatorSetup<float>> oscillators,
                       std::span<LanePeak> peaks);

// The same by the plain loop, one oscillator after another.
void FloatPeaksPlain(PeakKind kind, const float A[], int32_t NS1,
                     std::span<const OscillatorSetup<float>> oscillators,
                     std::span<LanePeak> peaks);

// The plain loop on the straightforward kernel path (common/kernel_path.h),
// otherwise the lanes at the best level.
void FloatOscillatorPeaks(PeakKind kind, const float A[], int32_t NS1,
                          std::span<const OscillatorSetup<float>> oscillators,
                          std::span<LanePeak> peaks);

}  // namespace rvtmatch
