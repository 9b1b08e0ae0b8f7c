// The one packer and scheduler of the oscillator lane engines: which
// oscillator sits in which lane of which vector unit, which units are
// integrated side by side in one batch, and on how many cores.
//
// Packing: oscillators are sorted by sub-step count NSUB, most first (ties in
// list order), and packed `lanes` to a unit of equal NSUB; the last unit of
// a count repeats its last oscillator in the unused lanes (finite work whose
// results nobody reads). An oscillator of NSUB 0 (refused by the sub-step
// rule) takes no lane: its place has unit −1.
//
// Scheduling: the units, most sub-steps first, are cut into batches of up
// to max_batch, and each core takes the next batch of the list until none
// is left, so that the longest chains start first and a helper that starts
// late leaves its work to the caller instead of being waited for. Where two
// cores share fewer than four batches' worth of units, the units are first
// dealt to the core whose estimated time grows least (a core's time is its
// total sub-steps, or the serial chain of its longest unit if that is
// longer), each core's cut into batches and the batches of the two
// interleaved in the list, so that the long chains start at once on
// different cores and the short units fill the time beside them. A unit is written only by the core
// that runs it. Two cores are taken as UseTwoParts (common/two_part.h) decides from the vector
// sub-steps of the whole call.
//
// The plan changes where and when a lane is integrated, never its numbers:
// every engine gives each lane the plain loop's bits.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "common/two_part.h"

namespace rvtmatch {

struct LanePlace {
  int32_t unit = -1;  // −1: no step at all
  int32_t lane = 0;
};

struct LanePlan {
  int32_t lanes = 1;
  std::vector<int32_t> NSUB;                  // by unit
  std::vector<int32_t> slot;                  // by unit·lanes + lane: the oscillator it holds
  std::vector<LanePlace> place;               // by oscillator
  std::vector<std::vector<int32_t>> batches;  // units, in the order they are taken
  bool two_cores = false;
};

// The plan of oscillators of the given sub-step counts, `lanes` to a unit
// and at most max_batch units to a batch, for `intervals` sample intervals
// (times the records that drive each oscillator).
LanePlan PlanLanes(std::span<const int32_t> NSUB, int32_t lanes, int32_t max_batch,
                   LaneThreads threads, int64_t intervals);

// The units of a plan: each one's NSUB, and in each lane the constants
// (member k) of the oscillator the lane holds, put there by
// PutConstants(constants, lane, unit) of the engine's unit.
template <typename Unit, typename Setup>
std::vector<Unit> FillUnits(const LanePlan& plan, std::span<const Setup> oscillators) {
  std::vector<Unit> units(plan.NSUB.size());
  const auto lanes = static_cast<size_t>(plan.lanes);
  for (size_t u = 0; u < units.size(); ++u) {
    units[u].NSUB = plan.NSUB[u];
    for (size_t l = 0; l < lanes; ++l) {
      const Setup& o = oscillators[static_cast<size_t>(plan.slot[u * lanes + l])];
      PutConstants(o.k, static_cast<int32_t>(l), units[u]);
    }
  }
  return units;
}

// Runs kernel(batch, count) for every batch of the plan (pointers to its
// units, count ≤ kMaxBatch), on the cores the plan says. kernel must not
// throw.
template <int32_t kMaxBatch, typename Unit, typename Kernel>
void RunLaneBatches(const LanePlan& plan, std::vector<Unit>& units, Kernel&& kernel) {
  struct Queue {
    const LanePlan* plan;
    std::vector<Unit>* units;
    Kernel* kernel;
    std::atomic<size_t> next{0};
  } q{&plan, &units, &kernel};
  const auto take = [](void* context, int32_t /*part*/) {
    Queue& queue = *static_cast<Queue*>(context);
    const auto& batches = queue.plan->batches;
    for (size_t b = queue.next.fetch_add(1); b < batches.size(); b = queue.next.fetch_add(1)) {
      Unit* batch[kMaxBatch];
      for (size_t i = 0; i < batches[b].size(); ++i) {
        batch[i] = &(*queue.units)[static_cast<size_t>(batches[b][i])];
      }
      (*queue.kernel)(batch, static_cast<int32_t>(batches[b].size()));
    }
  };
  if (plan.two_cores && plan.batches.size() > 1) {
    RunInTwoParts(take, &q);
  } else {
    take(&q, 0);
  }
}

}  // namespace rvtmatch
