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

ResponsePeaks PeaksOfLane(const ResponseLaneUnit& u, int32_t l, bool pair) {
  ResponsePeaks p;
  p.x1 = u.peak1[l];
  p.finite = std::isfinite(u.x1[l]) && std::isfinite(u.v1[l]);
  if (!pair) return p;
  p.x2 = u.peak2[l];
  p.finite = p.finite && std::isfinite(u.x2[l]) && std::isfinite(u.v2[l]);
  const RotD rotd = RotDOf(u.rotated[l]);
  p.rotd50 = rotd.rotd50;
  p.rotd100 = rotd.rotd100;
  return p;
}

}  // namespace

std::vector<ResponsePeaks> ResponsePeaksInLanes(SimdLevel level, LaneThreads threads,
                                                const GroundMotion& motion,
                                                std::span<const SpectrumOscillator> oscillators) {
  const bool pair = !motion.acc2.empty();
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
  std::vector<RotatedPeaks> rotated(pair ? units.size() * lanes : 0);
  for (size_t u = 0; pair && u < units.size(); ++u) units[u].rotated = &rotated[u * lanes];
  const RotationTable rot = pair ? MakeRotationTable() : RotationTable{};
  const ResponseRecords records{motion.acc1.data(), pair ? motion.acc2.data() : nullptr,
                                static_cast<int32_t>(motion.acc1.size()) - 1, &rot};
  RunLaneBatches<kResponseMaxBatch>(plan, units,
                                    [&](ResponseLaneUnit* const batch[], int32_t count) {
                                      RunResponseBatch(level, records, batch, count);
                                    });

  std::vector<ResponsePeaks> peaks;
  peaks.reserve(osc.size());
  for (const LanePlace& p : plan.place) {
    // An oscillator the sub-step rule refuses takes no step: a response at rest.
    peaks.push_back(p.unit < 0 ? ResponsePeaks{}
                               : PeaksOfLane(units[static_cast<size_t>(p.unit)], p.lane, pair));
  }
  return peaks;
}

}  // namespace rvtmatch
