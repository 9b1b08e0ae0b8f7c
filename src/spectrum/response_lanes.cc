#include "spectrum/response_lanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "common/mathfns.h"
#include "common/two_part.h"
#include "oscillator/lane_plan.h"
#include "oscillator/setup.h"
#include "spectrum/response_kernels.h"

namespace rvtmatch {
namespace {

ResponsePeaks PeaksOfLane(const ResponseLaneUnit& u, int32_t l, bool pair, bool rotated) {
  ResponsePeaks p;
  p.x1 = u.peak1[l];
  p.finite = std::isfinite(u.x1[l]) && std::isfinite(u.v1[l]);
  if (!pair) return p;
  p.x2 = u.peak2[l];
  p.finite = p.finite && std::isfinite(u.x2[l]) && std::isfinite(u.v2[l]);
  if (!rotated) {
    p.rotd100 = std::sqrt(u.radius2[l]);
    return p;
  }
  const RotD rotd = RotDOf(u.rotated[l]);
  p.rotd50 = rotd.rotd50;
  p.rotd100 = rotd.rotd100;
  return p;
}

// The rotated peaks of every lane raised at the points the radius watch
// met, where the response is largest: points of the same response, so the
// peaks of the pass over every step are the same, while its skip bound
// starts near its end value and few steps need the 180 angles.
void RaiseAtMetPoints(const RotationTable& rot, std::vector<ResponseLaneUnit>& units,
                      size_t lanes) {
  for (ResponseLaneUnit& u : units) {
    for (size_t l = 0; l < lanes; ++l) {
      for (int32_t m = 0; m < kMetPoints; ++m) {
        RaiseRotatedPeaks(rot, u.met[2 * m][l], u.met[2 * m + 1][l], u.rotated[l]);
      }
    }
  }
}

}  // namespace

std::vector<ResponsePeaks> ResponsePeaksInLanes(SimdLevel level, LaneThreads threads,
                                                const GroundMotion& motion,
                                                std::span<const SpectrumOscillator> oscillators,
                                                PairWatch watch) {
  const bool pair = !motion.acc2.empty();
  const bool by_angle = pair && watch == PairWatch::kRotated;
  std::vector<TransitionSetup> osc;
  osc.reserve(oscillators.size());
  for (const SpectrumOscillator& o : oscillators) {
    osc.push_back(SetUpTransition(motion.dt, o.freq, o.damping));
  }

  level = RunnableLevel(level);
  std::vector<int32_t> NSUB;
  for (const TransitionSetup& o : osc) NSUB.push_back(o.NSUB);
  const int64_t intervals = int64_t{static_cast<int32_t>(motion.acc1.size()) - 1} * (pair ? 2 : 1);
  const LanePlan plan =
      PlanLanes(NSUB, ResponseLaneCount(level), kResponseMaxBatch, threads, intervals);
  std::vector<ResponseLaneUnit> units =
      FillUnits<ResponseLaneUnit>(plan, std::span<const TransitionSetup>(osc));
  const auto lanes = static_cast<size_t>(plan.lanes);
  std::vector<RotatedPeaks> rotated(by_angle ? units.size() * lanes : 0);
  for (size_t u = 0; by_angle && u < units.size(); ++u) units[u].rotated = &rotated[u * lanes];
  const RotationTable rot = by_angle ? MakeRotationTable() : RotationTable{};
  ResponseRecords records{motion.acc1.data(), pair ? motion.acc2.data() : nullptr,
                          static_cast<int32_t>(motion.acc1.size()) - 1, nullptr, by_angle};
  const auto run = [&] {
    RunLaneBatches<kResponseMaxBatch>(plan, units,
                                      [&](ResponseLaneUnit* const batch[], int32_t count) {
                                        RunResponseBatch(level, records, batch, count);
                                      });
  };
  run();
  if (by_angle) {
    RaiseAtMetPoints(rot, units, lanes);
    records.rot = &rot;
    run();
  }

  std::vector<ResponsePeaks> peaks;
  peaks.reserve(osc.size());
  for (const LanePlace& p : plan.place) {
    // An oscillator the sub-step rule refuses takes no step: a response at rest.
    peaks.push_back(p.unit < 0
                        ? ResponsePeaks{}
                        : PeaksOfLane(units[static_cast<size_t>(p.unit)], p.lane, pair, by_angle));
  }
  return peaks;
}

}  // namespace rvtmatch
