#include "timedomain/response_lanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "common/mathfns.h"
#include "common/two_part.h"
#include "oscillator/setup.h"
#include "timedomain/response_kernels.h"

namespace rvtmatch {
namespace {

// Where one oscillator's results will be found, kept in the caller's order. It holds an index, not
// a pointer, because units may move while Pack appends.
struct LanePlace {
  size_t unit = 0;
  int32_t lane = 0;
};

void PutLane(const TransitionConstants<double>& c, int32_t lane, ResponseLaneUnit& u) {
  u.A11[lane] = c.A11;
  u.A12[lane] = c.A12;
  u.A21[lane] = c.A21;
  u.A22[lane] = c.A22;
  u.I1[lane] = c.I1;
  u.K[lane] = c.K;
  u.L[lane] = c.L;
}

// Oscillators sorted by NSUB, most first, packed `lanes` to a unit of equal
// NSUB; the unused lanes of a unit repeat its last oscillator (finite work
// whose peaks nobody reads).
void Pack(const std::vector<TransitionSetup>& osc, int32_t lanes,
          std::vector<ResponseLaneUnit>& units, std::vector<LanePlace>& place) {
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
    if (used == lanes || units.back().NSUB != osc[i].NSUB) {
      pad();
      units.emplace_back();
      units.back().NSUB = osc[i].NSUB;
      used = 0;
    }
    PutLane(osc[i].k, used, units.back());
    place[i] = {units.size() - 1, used++};
    last = i;
  }
  pad();
}

// Each batch is taken by exactly one thread (the next index handed out) and
// its units are written only by that thread.
struct BatchQueue {
  SimdLevel level;
  ResponseRecords records;
  std::vector<ResponseLaneUnit*> units;  // in order; batches are runs of it
  size_t batches = 0;
  std::atomic<size_t> next{0};
};

void TakeBatches(void* context, int32_t /*part*/) {
  BatchQueue& q = *static_cast<BatchQueue*>(context);
  // The counter may run past batches, as each thread draws one index too many before it stops; the
  // test comes before the index is used.
  for (size_t b = q.next.fetch_add(1); b < q.batches; b = q.next.fetch_add(1)) {
    const size_t first = b * kResponseMaxBatch;
    const size_t count = std::min<size_t>(kResponseMaxBatch, q.units.size() - first);
    RunResponseBatch(q.level, q.records, q.units.data() + first, static_cast<int32_t>(count));
  }
}

bool WantTwoThreads(LaneThreads threads, const std::vector<ResponseLaneUnit>& units,
                    const ResponseRecords& records) {
  // 64 bits, because sub-steps times samples can pass the 32-bit range: 10000 × 300000 is already
  // 3·10⁹.
  int64_t substeps = 0;
  for (const ResponseLaneUnit& u : units) substeps += int64_t{u.NSUB} * records.NS1;
  if (records.A2 != nullptr) substeps *= 2;
  return UseTwoParts(threads, substeps);
}

void RunUnits(SimdLevel level, LaneThreads threads, const ResponseRecords& records,
              std::vector<ResponseLaneUnit>& units) {
  BatchQueue q;
  q.level = level;
  q.records = records;
  for (ResponseLaneUnit& u : units) q.units.push_back(&u);
  // Rounds up: 9 units make (9 + 3) / 4 = 3 batches, of 4, 4 and 1; no units make none.
  q.batches = (units.size() + kResponseMaxBatch - 1) / kResponseMaxBatch;
  if (q.batches > 1 && WantTwoThreads(threads, units, records)) {
    RunInTwoParts(TakeBatches, &q);
  } else {
    TakeBatches(&q, 0);
  }
}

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

  const int32_t lanes = ResponseLaneCount(level);
  std::vector<ResponseLaneUnit> units;
  std::vector<LanePlace> place;
  Pack(osc, lanes, units, place);
  std::vector<RotatedPeaks> rotated(pair ? units.size() * static_cast<size_t>(lanes) : 0);
  for (size_t u = 0; pair && u < units.size(); ++u) units[u].rotated = &rotated[u * lanes];
  const RotationTable rot = pair ? MakeRotationTable() : RotationTable{};
  const ResponseRecords records{motion.acc1.data(), pair ? motion.acc2.data() : nullptr,
                                static_cast<int32_t>(motion.acc1.size()) - 1, &rot};
  RunUnits(level, threads, records, units);

  std::vector<ResponsePeaks> peaks;
  peaks.reserve(osc.size());
  for (const LanePlace& p : place) peaks.push_back(PeaksOfLane(units[p.unit], p.lane, pair));
  return peaks;
}

}  // namespace rvtmatch
