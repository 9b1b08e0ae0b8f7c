// The peak tracking of the wavelet matching (wavelet_match.h, step 1):
// vectors of oscillators that share a sub-step count integrated side by
// side over one record with SPECT's single-precision recurrence, each lane
// noting its peak |x|, signed as x, and the sample where it first occurs (a
// sub-step counts for the nearer sample).
//
// Every lane runs AdvanceOscillator<float> in the scalar order of
// operations, with a0 and Δa of the sample interval identical in all lanes,
// so a lane's peak is SPECT's RES(1) to the bit at every level; the level
// changes the speed, never a digit. TrackLaneBatch integrates
// units[0..count) over A(1..N) from rest; 1 ≤ count ≤ kMaxTrackBatch, all
// units of one NSUB ≥ 1, and a level the processor supports
// (SimdLevelAvailable) are the caller's business. Part of the speed layer
// (common/simd.h).
#pragma once

#include <cstdint>

#include "common/simd.h"

namespace rvtmatch {

inline constexpr int32_t kMaxTrackLanes = kMaxFloatLanes;
inline constexpr int32_t kMaxTrackBatch = 4;

struct alignas(64) TrackUnit {
  // OscillatorConstants<float> by lane; the first LaneCount(level) lanes
  // are used.
  float w2[kMaxTrackLanes], w2h[kMaxTrackLanes], c[kMaxTrackLanes], xw[kMaxTrackLanes];
  float wd[kMaxTrackLanes], S[kMaxTrackLanes], C[kMaxTrackLanes], P[kMaxTrackLanes];
  float Q[kMaxTrackLanes];
  float peak_x[kMaxTrackLanes];     // out: x at the peak of |x| (g·s²)
  int32_t peak_at[kMaxTrackLanes];  // out: its sample (0-based)
  int32_t NSUB = 1;
};

void TrackLaneBatch(SimdLevel level, const float A[], int32_t N, TrackUnit* const units[],
                    int32_t count);

}  // namespace rvtmatch
