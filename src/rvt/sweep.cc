#include "rvt/sweep.h"

#include <algorithm>
#include <cstring>

#include "common/limits.h"
#include "rvt/moments.h"

namespace rvtmatch {
namespace {

// W doubles side by side; the element-wise operators of the compiler's
// vector extension are single IEEE operations per lane (no contraction, as
// the whole build uses -ffp-contract=off).
template <int W>
struct Lanes {
  typedef double V __attribute__((vector_size(W * sizeof(double))));
};

// One term of W consecutive oscillators, lane j from osc[j].
template <int W>
[[gnu::always_inline]] inline void Gather(const OscillatorTerms osc[],
                                          double OscillatorTerms::*term, typename Lanes<W>::V& v) {
  double lanes[W];
  for (int lane = 0; lane < W; ++lane) lanes[lane] = osc[lane].*term;
  std::memcpy(&v, lanes, sizeof(v));
}

// YM0 of U vectors of W oscillators at a grid point, for MomentSweep.
template <int W, int U>
struct OscillatorLanes {
  using V = typename Lanes<W>::V;
  const GridFactors& grid;
  V f2[U], f4[U], two_damp_f[U];

  [[gnu::always_inline]] void operator()(int u, int32_t k, V& y) const {
    OscillatorYm0(f2[u], f4[u], two_damp_f[u], grid.FGRID[k], grid.fasg2[k], y);
  }
};

// The whole sweep for exactly W·U oscillators osc[0..W·U−1]. Several
// independent vectors per grid point keep the divider busy while the sums
// of the previous point complete.
template <int W, int U>
[[gnu::always_inline]] inline void SweepBlock(const GridFactors& grid, const OscillatorTerms osc[],
                                              double m0[], double m2[], double m4[]) {
  using V = typename Lanes<W>::V;
  OscillatorLanes<W, U> lanes{grid, {}, {}, {}};
  for (int u = 0; u < U; ++u) {
    Gather<W>(osc + u * W, &OscillatorTerms::f2, lanes.f2[u]);
    Gather<W>(osc + u * W, &OscillatorTerms::f4, lanes.f4[u]);
    Gather<W>(osc + u * W, &OscillatorTerms::two_damp_f, lanes.two_damp_f[u]);
  }
  V r0[U], r2[U], r4[U];
  MomentSweep<U>(grid, lanes, r0, r2, r4);
  for (int u = 0; u < U; ++u) {
    for (int lane = 0; lane < W; ++lane) {
      m0[u * W + lane] = r0[u][lane];
      m2[u * W + lane] = r2[u][lane];
      m4[u * W + lane] = r4[u][lane];
    }
  }
}

// Fewer than W·U oscillators: padded with copies of the last one up to the
// vectors needed, whose extra results are dropped.
template <int W, int U>
[[gnu::always_inline]] inline void SweepTail(const GridFactors& grid, const OscillatorTerms osc[],
                                             int32_t n, double m0[], double m2[], double m4[]) {
  if constexpr (U > 1) {
    if (n <= W * (U - 1)) {
      SweepTail<W, U - 1>(grid, osc, n, m0, m2, m4);
      return;
    }
  }
  OscillatorTerms padded[W * U];
  double r0[W * U], r2[W * U], r4[W * U];
  for (int32_t j = 0; j < W * U; ++j) padded[j] = osc[std::min(j, n - 1)];
  SweepBlock<W, U>(grid, padded, r0, r2, r4);
  std::copy(r0, r0 + n, m0);
  std::copy(r2, r2 + n, m2);
  std::copy(r4, r4 + n, m4);
}

template <int W, int U>
[[gnu::always_inline]] inline void SweepAll(const GridFactors& grid, const OscillatorTerms osc[],
                                            int32_t count, double m0[], double m2[], double m4[]) {
  constexpr int32_t kBlock = W * U;
  int32_t first = 0;
  for (; first + kBlock <= count; first += kBlock) {
    SweepBlock<W, U>(grid, osc + first, m0 + first, m2 + first, m4 + first);
  }
  if (first < count) {
    SweepTail<W, U>(grid, osc + first, count - first, m0 + first, m2 + first, m4 + first);
  }
}

#define RVTMATCH_LEVEL_BODY "rvt/sweep_level.inc"
#include "common/each_level.inc"

}  // namespace

void OscillatorMoments(const GridFactors& grid, const OscillatorTerms osc[], int32_t count,
                       double m0[], double m2[], double m4[]) {
  OscillatorMomentsAt(BestSimdLevel(), grid, osc, count, m0, m2, m4);
}

void OscillatorMomentsAt(SimdLevel level, const GridFactors& grid, const OscillatorTerms osc[],
                         int32_t count, double m0[], double m2[], double m4[]) {
  if (count <= 0) return;
  RVTMATCH_AT_LEVEL(level, Sweep(grid, osc, count, m0, m2, m4));
}

}  // namespace rvtmatch
