#include "rvt/sweep.h"

#include <algorithm>
#include <cstring>

#include "common/limits.h"
#include "rvt/peak.h"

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
                                          double OscillatorTerms::*term,
                                          typename Lanes<W>::V& v) {
  double lanes[W];
  for (int lane = 0; lane < W; ++lane) lanes[lane] = osc[lane].*term;
  std::memcpy(&v, lanes, sizeof(v));
}

// YM0 of U vectors of oscillators at grid point k.
template <int W, int U>
[[gnu::always_inline]] inline void Integrand(const GridFactors& grid, int32_t k,
                                             const typename Lanes<W>::V f2[],
                                             const typename Lanes<W>::V f4[],
                                             const typename Lanes<W>::V tdf[],
                                             typename Lanes<W>::V y[]) {
  const double g = static_cast<double>(grid.FGRID[k]);
  const double gg = g * g;
  const double fasg2 = grid.fasg2[k];
  for (int u = 0; u < U; ++u) {
    const typename Lanes<W>::V d = f2[u] - gg;
    const typename Lanes<W>::V c = tdf[u] * g;
    y[u] = (f4[u] / (d * d + c * c)) * fasg2;
  }
}

// One Simpson step: each running sum receives the weight (4 or 2) times its
// integrand. Doubling is written t + t, which is exactly 2·t, so that the
// adder takes it instead of the busier multiplier.
template <int W, int U, int kWeight>
[[gnu::always_inline]] inline void Accumulate(const GridFactors& grid, int32_t k,
                                              const typename Lanes<W>::V y[],
                                              typename Lanes<W>::V s0[],
                                              typename Lanes<W>::V s2[],
                                              typename Lanes<W>::V s4[]) {
  static_assert(kWeight == 4 || kWeight == 2);
  const double w2 = grid.w2[k];
  const double w4 = grid.w4[k];
  for (int u = 0; u < U; ++u) {
    const typename Lanes<W>::V t2 = w2 * y[u];
    const typename Lanes<W>::V t4 = w4 * y[u];
    if constexpr (kWeight == 4) {
      s0[u] += 4.0 * y[u];
      s2[u] += 4.0 * t2;
      s4[u] += 4.0 * t4;
    } else {
      s0[u] += y[u] + y[u];
      s2[u] += t2 + t2;
      s4[u] += t4 + t4;
    }
  }
}

// The whole sweep for exactly W·U oscillators osc[0..W·U−1]. Several
// independent vectors per grid point keep the divider busy while the sums
// of the previous point complete.
template <int W, int U>
[[gnu::always_inline]] inline void SweepBlock(const GridFactors& grid, const OscillatorTerms osc[],
                                              double m0[], double m2[], double m4[]) {
  using V = typename Lanes<W>::V;
  V f2[U], f4[U], tdf[U], y[U], s0[U], s2[U], s4[U];
  for (int u = 0; u < U; ++u) {
    Gather<W>(osc + u * W, &OscillatorTerms::f2, f2[u]);
    Gather<W>(osc + u * W, &OscillatorTerms::f4, f4[u]);
    Gather<W>(osc + u * W, &OscillatorTerms::two_damp_f, tdf[u]);
  }
  Integrand<W, U>(grid, 0, f2, f4, tdf, y);
  for (int u = 0; u < U; ++u) {
    s0[u] = y[u];
    s2[u] = grid.w2[0] * y[u];
    s4[u] = grid.w4[0] * y[u];
  }
  constexpr int32_t M = (NGRID - 1) / 2;
  for (int32_t j = 1; j <= M; ++j) {
    Integrand<W, U>(grid, 2 * j - 1, f2, f4, tdf, y);
    Accumulate<W, U, 4>(grid, 2 * j - 1, y, s0, s2, s4);
    Integrand<W, U>(grid, 2 * j, f2, f4, tdf, y);
    Accumulate<W, U, 2>(grid, 2 * j, y, s0, s2, s4);
  }
  // NGRID − 1 intervals is odd: the last sample enters with weight −1.
  constexpr int32_t kLast = NGRID - 1;
  Integrand<W, U>(grid, kLast, f2, f4, tdf, y);
  const double h = static_cast<double>(kGridStep);
  for (int u = 0; u < U; ++u) {
    const V r0 = 2.0 * ((s0[u] - y[u]) * h / 3.0);
    const V r2 = 2.0 * ((s2[u] - grid.w2[kLast] * y[u]) * h / 3.0);
    const V r4 = 2.0 * ((s4[u] - grid.w4[kLast] * y[u]) * h / 3.0);
    for (int lane = 0; lane < W; ++lane) {
      m0[u * W + lane] = r0[lane];
      m2[u * W + lane] = r2[lane];
      m4[u * W + lane] = r4[lane];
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
                                            int32_t count, double m0[], double m2[],
                                            double m4[]) {
  constexpr int32_t kBlock = W * U;
  int32_t first = 0;
  for (; first + kBlock <= count; first += kBlock) {
    SweepBlock<W, U>(grid, osc + first, m0 + first, m2 + first, m4 + first);
  }
  if (first < count) {
    SweepTail<W, U>(grid, osc + first, count - first, m0 + first, m2 + first, m4 + first);
  }
}

void SweepPortable(const GridFactors& grid, const OscillatorTerms osc[], int32_t count,
                   double m0[], double m2[], double m4[]) {
  SweepAll<2, 2>(grid, osc, count, m0, m2, m4);
}

#if defined(__x86_64__) || defined(__i386__)
#define RVTMATCH_X86_DISPATCH 1

__attribute__((target("avx2"))) void SweepAvx2(const GridFactors& grid,
                                               const OscillatorTerms osc[], int32_t count,
                                               double m0[], double m2[], double m4[]) {
  SweepAll<4, 3>(grid, osc, count, m0, m2, m4);
}

__attribute__((target("avx512f"))) void SweepAvx512(const GridFactors& grid,
                                                    const OscillatorTerms osc[], int32_t count,
                                                    double m0[], double m2[], double m4[]) {
  SweepAll<8, 6>(grid, osc, count, m0, m2, m4);
}
#endif

SimdLevel Detect() {
#ifdef RVTMATCH_X86_DISPATCH
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return SimdLevel::kAvx512;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
#endif
  return SimdLevel::kPortable;
}

}  // namespace

SimdLevel DetectedSimdLevel() {
  static const SimdLevel level = Detect();
  return level;
}

void OscillatorMoments(const GridFactors& grid, const OscillatorTerms osc[], int32_t count,
                       double m0[], double m2[], double m4[]) {
  OscillatorMomentsAt(DetectedSimdLevel(), grid, osc, count, m0, m2, m4);
}

void OscillatorMomentsAt(SimdLevel level, const GridFactors& grid, const OscillatorTerms osc[],
                         int32_t count, double m0[], double m2[], double m4[]) {
  if (count <= 0) return;
  level = std::min(level, DetectedSimdLevel());
#ifdef RVTMATCH_X86_DISPATCH
  if (level == SimdLevel::kAvx512) return SweepAvx512(grid, osc, count, m0, m2, m4);
  if (level == SimdLevel::kAvx2) return SweepAvx2(grid, osc, count, m0, m2, m4);
#endif
  SweepPortable(grid, osc, count, m0, m2, m4);
}

}  // namespace rvtmatch
