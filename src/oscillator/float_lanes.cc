#include "oscillator/float_lanes.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "common/kernel_path.h"
#include "oscillator/lane_plan.h"
#include "oscillator/step.h"

// The recurrence templates of oscillator/step.h are forced inline into each
// level's kernel, so no vector crosses a call boundary and the warning about
// the calling convention of wide vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace rvtmatch {
namespace {

#define RVTMATCH_LEVEL_BODY "oscillator/float_lanes.inc"
#include "common/each_level.inc"

// One oscillator by the scalar recurrence, the lanes' operations in their
// order.
LanePeak PlainPeak(PeakKind kind, const float A[], int32_t NS1, const OscillatorSetup<float>& o) {
  const float fsub = static_cast<float>(o.NSUB);
  float x = 0.0f, v = 0.0f, peak = 0.0f;
  LanePeak p;
  for (int32_t i = 0; i < NS1; ++i) {
    const float da = o.NSUB == 1 ? A[i + 1] - A[i] : (A[i + 1] - A[i]) / fsub;
    const SegmentTerms<float> t = SegmentTermsOf(o.k, da);
    float a0 = A[i];
    for (int32_t j = 0; j < o.NSUB; ++j) {
      AdvanceOscillator(o.k, t, a0, x, v);
      if (peak < std::fabs(x)) {
        peak = std::fabs(x);
        p = {x, 2 * (j + 1) > o.NSUB ? i + 1 : i};
      }
      a0 = a0 + da;
    }
  }
  if (kind == PeakKind::kMagnitude) p = {peak, 0};
  return p;
}

}  // namespace

void RunFloatLaneBatch(SimdLevel level, PeakKind kind, const float A[], int32_t NS1,
                       FloatLaneUnit* const units[], int32_t count) {
  RVTMATCH_AT_LEVEL(level, RunBatch(kind, A, NS1, units, count));
}

void FloatPeaksInLanes(SimdLevel level, LaneThreads threads, PeakKind kind, const float A[],
                       int32_t NS1, std::span<const OscillatorSetup<float>> oscillators,
                       std::span<LanePeak> peaks) {
  level = RunnableLevel(level);
  std::vector<int32_t> NSUB;
  NSUB.reserve(oscillators.size());
  for (const OscillatorSetup<float>& o : oscillators) NSUB.push_back(o.NSUB);
  const LanePlan plan = PlanLanes(NSUB, LaneCount(level), kFloatLaneBatch, threads, NS1);
  std::vector<FloatLaneUnit> units = FillUnits<FloatLaneUnit>(plan, oscillators);
  RunLaneBatches<kFloatLaneBatch>(plan, units, [&](FloatLaneUnit* const batch[], int32_t count) {
    RunFloatLaneBatch(level, kind, A, NS1, batch, count);
  });
  for (size_t i = 0; i < peaks.size(); ++i) {
    const LanePlace& p = plan.place[i];
    if (p.unit < 0) {
      peaks[i] = LanePeak{};
    } else {
      const FloatLaneUnit& u = units[static_cast<size_t>(p.unit)];
      peaks[i] = {u.x[p.lane], kind == PeakKind::kTracked ? u.at[p.lane] : 0};
    }
  }
}

void FloatPeaksPlain(PeakKind kind, const float A[], int32_t NS1,
                     std::span<const OscillatorSetup<float>> oscillators,
                     std::span<LanePeak> peaks) {
  for (size_t i = 0; i < peaks.size(); ++i) peaks[i] = PlainPeak(kind, A, NS1, oscillators[i]);
}

void FloatOscillatorPeaks(PeakKind kind, const float A[], int32_t NS1,
                          std::span<const OscillatorSetup<float>> oscillators,
                          std::span<LanePeak> peaks) {
  if (StraightforwardKernels()) {
    FloatPeaksPlain(kind, A, NS1, oscillators, peaks);
  } else {
    FloatPeaksInLanes(BestSimdLevel(), LaneThreads::kAuto, kind, A, NS1, oscillators, peaks);
  }
}

}  // namespace rvtmatch
