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

void PutLane(const OscillatorConstants<float>& c, int32_t lane, FloatLaneUnit& u) {
  u.w2[lane] = c.w2;
  u.w2h[lane] = c.w2h;
  u.c[lane] = c.c;
  u.xw[lane] = c.xw;
  u.wd[lane] = c.wd;
  u.S[lane] = c.S;
  u.C[lane] = c.C;
  u.P[lane] = c.P;
  u.Q[lane] = c.Q;
}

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
  std::vector<int32_t> nsub;
  nsub.reserve(oscillators.size());
  for (const OscillatorSetup<float>& o : oscillators) nsub.push_back(o.NSUB);
  const LanePlan plan = PlanLanes(nsub, LaneCount(level), kFloatLaneBatch, threads, NS1);
  const auto lanes = static_cast<size_t>(plan.lanes);
  std::vector<FloatLaneUnit> units(plan.nsub.size());
  for (size_t u = 0; u < units.size(); ++u) {
    units[u].NSUB = plan.nsub[u];
    for (size_t l = 0; l < lanes; ++l) {
      const auto i = static_cast<size_t>(plan.slot[u * lanes + l]);
      PutLane(oscillators[i].k, static_cast<int32_t>(l), units[u]);
    }
  }
  RunLaneBatches(plan, [&](std::span<const int32_t> batch) {
    FloatLaneUnit* run[kFloatLaneBatch];
    for (size_t b = 0; b < batch.size(); ++b) run[b] = &units[static_cast<size_t>(batch[b])];
    RunFloatLaneBatch(level, kind, A, NS1, run, static_cast<int32_t>(batch.size()));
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
