#include "oscillator/lane_plan.h"

#include <algorithm>

namespace rvtmatch {
namespace {

void Pack(std::span<const int32_t> NSUB, LanePlan& plan) {
  std::vector<size_t> order(NSUB.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return NSUB[a] > NSUB[b]; });
  plan.place.assign(NSUB.size(), LanePlace{});
  int32_t used = plan.lanes;
  const auto pad = [&] {
    for (; used < plan.lanes && !plan.NSUB.empty(); ++used) plan.slot.push_back(plan.slot.back());
  };
  for (const size_t i : order) {
    if (NSUB[i] < 1) continue;
    if (used == plan.lanes || plan.NSUB.back() != NSUB[i]) {
      pad();
      plan.NSUB.push_back(NSUB[i]);
      used = 0;
    }
    plan.slot.push_back(static_cast<int32_t>(i));
    plan.place[i] = {static_cast<int32_t>(plan.NSUB.size()) - 1, used++};
  }
  pad();
}

// Estimated time of a core's units run as batches, in vector sub-steps of
// throughput: the sub-steps of all, or the serial chain of the unit with most
// sub-steps if that is longer (a sub-step's latency is about kChainCost
// sub-steps of throughput, measured at 16 and 8 lanes alike).
constexpr double kChainCost = 2.2;

// Below this many batches' worth of units, two cores get them dealt.
constexpr int32_t kDealtBatches = 4;

struct Share {
  std::vector<int32_t> units;
  int32_t most = 0;
  int64_t substeps = 0;
  double LoadWith(int32_t n) const {
    return std::max(kChainCost * std::max(most, n), static_cast<double>(substeps + n));
  }
};

std::vector<Share> Deal(const std::vector<int32_t>& NSUB, int32_t cores) {
  std::vector<Share> shares(static_cast<size_t>(cores));
  for (size_t u = 0; u < NSUB.size(); ++u) {
    Share* best = &shares[0];
    for (Share& s : shares) {
      if (s.LoadWith(NSUB[u]) < best->LoadWith(NSUB[u])) best = &s;
    }
    best->units.push_back(static_cast<int32_t>(u));
    best->most = std::max(best->most, NSUB[u]);
    best->substeps += NSUB[u];
  }
  return shares;
}

// Each share cut into batches, the batches of the shares interleaved: each
// core's first batch comes before anyone's second.
void Interleave(const std::vector<Share>& shares, size_t max_batch, LanePlan& plan) {
  for (size_t first = 0;; first += max_batch) {
    bool any = false;
    for (const Share& s : shares) {
      if (first >= s.units.size()) continue;
      any = true;
      const size_t last = std::min(first + max_batch, s.units.size());
      plan.batches.emplace_back(s.units.begin() + static_cast<std::ptrdiff_t>(first),
                                s.units.begin() + static_cast<std::ptrdiff_t>(last));
    }
    if (!any) return;
  }
}

}  // namespace

LanePlan PlanLanes(std::span<const int32_t> NSUB, int32_t lanes, int32_t max_batch,
                   LaneThreads threads, int64_t intervals) {
  LanePlan plan;
  plan.lanes = lanes;
  Pack(NSUB, plan);
  int64_t substeps = 0;
  for (const int32_t n : plan.NSUB) substeps += int64_t{n} * intervals;
  plan.two_cores = UseTwoParts(threads, substeps);
  // A queue of many batches balances the two cores by itself, the longest
  // first; a few are dealt, or one core would take nearly all of them.
  const bool few = plan.NSUB.size() < static_cast<size_t>(kDealtBatches * max_batch);
  Interleave(Deal(plan.NSUB, plan.two_cores && few ? 2 : 1), static_cast<size_t>(max_batch), plan);
  return plan;
}

}  // namespace rvtmatch
