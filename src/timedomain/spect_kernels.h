// The lane kernel of the fast SPECT: up to kMaxBatch vectors of oscillators
// integrated side by side over one record, one oscillator per lane.
//
// A LaneUnit holds the step constants of one vector of oscillators that
// share the sub-step count NSUB (1: one step per sample, as CMPMAX; more: as
// UCMPMX). Every lane runs AdvanceOscillator<float> in the scalar order of
// operations, with a0 and Δa of the sample interval identical in all lanes,
// and keeps the peak |x| after every step or sub-step; so lane l's peak is
// bit for bit RES(1) of CMPMAX/UCMPMX for that oscillator. The other two
// peaks are not formed (SPECT does not use them).
//
// RunLaneBatch integrates units[0..count) over ACC(1..NS1+1) from rest and
// writes each unit's peak; 1 ≤ count ≤ kMaxBatch, NSUB ≥ 1, and a level the
// processor supports (SimdLevelAvailable) are the caller's business. Several
// independent vectors per call keep the divider busy while each one waits
// for its own division; units with more sub-steps than others in the batch
// simply take their extra sub-steps alone.
#pragma once

#include <cstdint>

#include "common/simd.h"

namespace rvtmatch {

inline constexpr int32_t kMaxLanes = kMaxFloatLanes;
inline constexpr int32_t kMaxBatch = 6;

struct alignas(64) LaneUnit {
  // OscillatorConstants<float> by lane; the first LaneCount(level) lanes
  // are used.
  float w2[kMaxLanes], w2h[kMaxLanes], c[kMaxLanes], xw[kMaxLanes], wd[kMaxLanes];
  float S[kMaxLanes], C[kMaxLanes], P[kMaxLanes], Q[kMaxLanes];
  float peak[kMaxLanes];  // out: peak |x| of each lane (g·s²)
  int32_t NSUB = 1;
};

void RunLaneBatch(SimdLevel level, const float ACC[], int32_t NS1, LaneUnit* const units[],
                  int32_t count);

}  // namespace rvtmatch
