// The lane kernel of the fast ResponsePeaksOf: up to kResponseMaxBatch
// vectors of double-precision oscillators integrated side by side over one
// record or a pair, one oscillator per lane.
//
// A ResponseLaneUnit holds the step constants of one vector of oscillators
// that share the sub-step count NSUB. Every lane runs
// AdvanceTransition in the scalar order of operations (with a0 and Δa of the
// sample interval identical in all lanes, Δa divided by NSUB when NSUB > 1)
// and keeps the peak |x| after every step or sub-step, as the plain path
// does; so lane l's peak is bit for bit that of the plain path. For a pair, both records drive the
// same constants and every step goes through the RotD observation of rotd.h (a scalar update of the
// lanes whose radius passes the skip bound), as the plain pair path does; or, without a rotation
// table, only through the largest radius² x1² + x2² of each lane, keeping
// the points (x1, x2) where the radius and each component peaked.
//
// RunResponseBatch integrates units[0..count) over the records from rest and
// writes each unit's outputs at RunnableLevel(level); 1 ≤ count ≤
// kResponseMaxBatch, NSUB ≥ 1, units packed for the lanes of that level, and for a pair a
// rotation table and each unit's `rotated` (one RotatedPeaks per lane, from
// rest) are the caller's business.
#pragma once

#include <cstdint>

#include "common/simd.h"
#include "oscillator/transition.h"
#include "spectrum/rotd.h"

namespace rvtmatch {

inline constexpr int32_t kResponseMaxLanes = 8;
inline constexpr int32_t kResponseMaxBatch = 4;
// Points of a pair's response the radius watch keeps in each lane: (x1, x2)
// at the last step where the radius, |x1| and |x2| reached their peaks.
inline constexpr int32_t kMetPoints = 3;

// Lanes of doubles a level's vectors hold.
int32_t ResponseLaneCount(SimdLevel level);

struct ResponseLaneUnit;

// The constants of one oscillator into lane `lane` of a unit.
void PutConstants(const TransitionConstants<double>& c, int32_t lane, ResponseLaneUnit& u);

struct alignas(64) ResponseLaneUnit {
  // TransitionConstants<double> by lane, member by member (the kernel's
  // vectors load them whole); the first ResponseLaneCount(level) lanes are
  // used.
  double A11[kResponseMaxLanes], A12[kResponseMaxLanes], A21[kResponseMaxLanes];
  double A22[kResponseMaxLanes], I1[kResponseMaxLanes], K[kResponseMaxLanes];
  double L[kResponseMaxLanes];
  // Out: peak |x| under each record, and the final state (for the finite
  // check).
  double peak1[kResponseMaxLanes], peak2[kResponseMaxLanes];
  double x1[kResponseMaxLanes], v1[kResponseMaxLanes], x2[kResponseMaxLanes], v2[kResponseMaxLanes];
  double radius2[kResponseMaxLanes];  // pairs without a rotation table: largest x1² + x2²
  double met[kMetPoints * 2][kResponseMaxLanes];  // keep_points: the points met, x1, x2, x1, ...
  RotatedPeaks* rotated = nullptr;                // pairs with one: one per lane
  int32_t NSUB = 1;
};

// A record (A2 null) or a pair of records ACC(1..NS1+1).
struct ResponseRecords {
  const double* A1;
  const double* A2;
  int32_t NS1;
  const RotationTable* rot;  // pairs: the RotD observation; null: the radius only
  bool keep_points = false;  // with the radius: and the points met (ResponseLaneUnit::met)
};

void RunResponseBatch(SimdLevel level, const ResponseRecords& records,
                      ResponseLaneUnit* const units[], int32_t count);

}  // namespace rvtmatch
