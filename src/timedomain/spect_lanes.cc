#include "timedomain/spect_lanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "common/limits.h"
#include "common/mathfns.h"
#include "common/two_part.h"
#include "oscillator/setup.h"
#include "timedomain/spect.h"
#include "timedomain/spect_kernels.h"

namespace rvtmatch {
namespace {

using Oscillator = OscillatorSetup<float>;

struct LanePlace {
  int32_t unit = -1;  // −1: no step at all
  int32_t lane = 0;
};

// The constants of list entry k exactly as SPECTReference hands them to
// CMPMAX (h = DT) or UCMPMX (h = DT/NSUB).
Oscillator OscillatorOf(const SPDATA& sp, int32_t k, float DT, float r) {
  const auto i = static_cast<size_t>(k - 1);
  return SetUpOscillator(DT, sp.PERIOD[i], sp.OMEGA[i], sp.DAMP, r);
}

void PutLane(const OscillatorConstants<float>& c, int32_t lane, LaneUnit& u) {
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

// Oscillators sorted by NSUB, most first, packed `lanes` to a unit of equal
// NSUB; the unused lanes of a unit repeat its last oscillator (finite work
// whose peaks nobody reads).
void Pack(const std::vector<Oscillator>& osc, int32_t lanes, std::vector<LaneUnit>& units,
          std::vector<LanePlace>& place) {
  std::vector<size_t> order(osc.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return osc[a].NSUB > osc[b].NSUB; });
  place.assign(osc.size(), LanePlace{});
  int32_t used = lanes;
  size_t last = 0;
  auto pad = [&] {
    for (int32_t l = used; l < lanes && !units.empty(); ++l) PutLane(osc[last].k, l, units.back());
  };
  for (const size_t i : order) {
    if (osc[i].NSUB < 1) continue;
    if (used == lanes || units.back().NSUB != osc[i].NSUB) {
      pad();
      units.emplace_back();
      units.back().NSUB = osc[i].NSUB;
      used = 0;
    }
    PutLane(osc[i].k, used, units.back());
    place[i] = {static_cast<int32_t>(units.size()) - 1, used++};
    last = i;
  }
  pad();
}

// Estimated time of a set of units run as batches on one thread, in units
// of one vector sub-step of throughput: the sub-steps of all units, or the
// serial chain of the unit with most sub-steps if that is longer (a
// sub-step's latency is about kChainCost sub-steps of throughput, measured
// at 16 and 8 lanes alike).
constexpr double kChainCost = 2.2;

struct Share {
  std::vector<size_t> units;
  int32_t most = 0;
  int64_t substeps = 0;
  double LoadWith(const LaneUnit& u) const {
    return std::max(kChainCost * std::max(most, u.NSUB), static_cast<double>(substeps + u.NSUB));
  }
};

// Units (most sub-steps first) dealt to `count` threads, each unit to the
// thread whose estimated time grows least, so that the long chains go to
// different threads and the short units fill the time beside them.
std::vector<Share> Deal(const std::vector<LaneUnit>& units, int32_t count) {
  std::vector<Share> shares(static_cast<size_t>(count));
  for (size_t u = 0; u < units.size(); ++u) {
    Share* best = &shares[0];
    for (Share& s : shares) {
      if (s.LoadWith(units[u]) < best->LoadWith(units[u])) best = &s;
    }
    best->units.push_back(u);
    best->most = std::max(best->most, units[u].NSUB);
    best->substeps += units[u].NSUB;
  }
  return shares;
}

// The shares cut into batches of up to kMaxBatch units, in order, and the
// batches of the shares interleaved: each thread's first batch comes before
// anyone's second.
std::vector<std::vector<LaneUnit*>> Batches(const std::vector<Share>& shares,
                                            std::vector<LaneUnit>& units) {
  std::vector<std::vector<LaneUnit*>> batches;
  for (size_t first = 0;; first += kMaxBatch) {
    bool any = false;
    for (const Share& s : shares) {
      if (first >= s.units.size()) continue;
      any = true;
      std::vector<LaneUnit*>& batch = batches.emplace_back();
      for (size_t u = first; u < std::min(first + kMaxBatch, s.units.size()); ++u) {
        batch.push_back(&units[s.units[u]]);
      }
    }
    if (!any) return batches;
  }
}

// Each batch is taken by exactly one thread (the next index handed out) and
// its units are written only by that thread. Both shares run the same loop,
// so a helper that starts late leaves its batches to the caller: a busy
// machine costs time but never a wait for work nobody does.
struct BatchQueue {
  SimdLevel level;
  const float* ACC;
  int32_t NS1;
  std::vector<std::vector<LaneUnit*>> batches;
  std::atomic<size_t> next{0};
};

void TakeBatches(void* context, int32_t /*part*/) {
  BatchQueue& q = *static_cast<BatchQueue*>(context);
  for (size_t b = q.next.fetch_add(1); b < q.batches.size(); b = q.next.fetch_add(1)) {
    RunLaneBatch(q.level, q.ACC, q.NS1, q.batches[b].data(),
                 static_cast<int32_t>(q.batches[b].size()));
  }
}

void RunUnits(SimdLevel level, bool two_threads, const float ACC[], int32_t NS1,
              std::vector<LaneUnit>& units) {
  BatchQueue q{level, ACC, NS1, Batches(Deal(units, two_threads ? 2 : 1), units)};
  if (two_threads && q.batches.size() > 1) {
    RunInTwoParts(TakeBatches, &q);
  } else {
    TakeBatches(&q, 0);
  }
}

bool WantTwoThreads(LaneThreads threads, const std::vector<LaneUnit>& units, int32_t NS1) {
  int64_t substeps = 0;
  for (const LaneUnit& u : units) substeps += int64_t{u.NSUB} * NS1;
  return UseTwoParts(threads, substeps);
}

}  // namespace

void SPECTWith(SimdLevel level, LaneThreads threads, const SPDATA& sp, int32_t NPT, float DT,
               const float ACC[], float PAA[], float PRV[]) {
  const int32_t NS1 = NPT - 1;
  const float r = std::sqrt(1.0f - sp.DAMP * sp.DAMP);
  std::vector<Oscillator> osc;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) osc.push_back(OscillatorOf(sp, k, DT, r));

  std::vector<LaneUnit> units;
  std::vector<LanePlace> place;
  Pack(osc, LaneCount(level), units, place);
  RunUnits(level, WantTwoThreads(threads, units, NS1), ACC, NS1, units);

  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const LanePlace& p = place[static_cast<size_t>(k - 3)];
    const float RES1 = p.unit < 0 ? 0.0f : units[static_cast<size_t>(p.unit)].peak[p.lane];
    const float W = sp.OMEGA[static_cast<size_t>(k - 1)];
    const float W2 = W * W;
    PRV[k - 1] = W * RES1 * kGravity;
    PAA[k - 1] = W2 * RES1;
  }
}

}  // namespace rvtmatch
