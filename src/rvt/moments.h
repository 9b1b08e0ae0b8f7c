// The integrand of the spectral moments and the Simpson rule that sums it,
// written once over the number type T: double for one entry at a time (the
// ground-motion entries, the plain pass), a vector of doubles for the
// oscillators side by side in vector lanes (rvt/sweep.cc). Each operation is
// one IEEE double operation per lane, in the order written here, so every
// path gives the same bits. The precision of the inputs is spelled out in
// rvt/rvtstage.h.
//
// Wide vectors are passed by reference only and every function is forced
// inline, so the lane kernels of every instruction-set level can use them
// (common/simd.h).
#pragma once

#include <cstdint>

#include "common/limits.h"
#include "rvt/peak.h"
#include "rvt/simps.h"

namespace rvtmatch {

// The pass's grid factors, NGRID values each: FGRID (Hz, single), FASG² =
// FASG·FASG, w² = WGRID·WGRID and w⁴ = w²·w² (double).
struct GridFactors {
  const float* FGRID;
  const double* fasg2;
  const double* w2;
  const double* w4;
};

// An oscillator's own terms: f² and f⁴ = f²·f² rounded to float and widened,
// and (2·DAMP) · f in double (exact).
struct OscillatorTerms {
  double f2;
  double f4;
  double two_damp_f;
};

// YM0 = H · FASG² of the ground acceleration (H = 1) and of the ground
// velocity (H = 1 / w²) at one grid point.
[[gnu::always_inline]] inline double AccelerationYm0(double fasg2) { return 1.0 * fasg2; }
[[gnu::always_inline]] inline double VelocityYm0(double w2, double fasg2) {
  return (1.0 / w2) * fasg2;
}

// YM0 = H · FASG² of an oscillator at grid frequency g = FGRID(k) widened:
// d = f² − g·g, c = (2·DAMP·f) · g, H = f⁴ / (d·d + c·c).
template <typename T>
[[gnu::always_inline]] inline void OscillatorYm0(const T& f2, const T& f4, const T& two_damp_f,
                                                 float fgrid, double fasg2, T& YM0) {
  const double g = static_cast<double>(fgrid);
  const T d = f2 - g * g;
  const T c = two_damp_f * g;
  YM0 = (f4 / (d * d + c * c)) * fasg2;
}

// One grid point k of MomentSweep with Simpson weight kWeight (4 or 2).
template <int U, int kWeight, typename T, typename Ym0>
[[gnu::always_inline]] inline void MomentPoint(const GridFactors& grid, const Ym0& ym0, int32_t k,
                                               T y[], T s0[], T s2[], T s4[]) {
  static_assert(kWeight == 4 || kWeight == 2);
  for (int u = 0; u < U; ++u) ym0(u, k, y[u]);
  for (int u = 0; u < U; ++u) {
    const T y2 = grid.w2[k] * y[u];
    const T y4 = grid.w4[k] * y[u];
    if constexpr (kWeight == 4) {
      SimpsonAddFour(s0[u], y[u]);
      SimpsonAddFour(s2[u], y2);
      SimpsonAddFour(s4[u], y4);
    } else {
      SimpsonAddTwo(s0[u], y[u]);
      SimpsonAddTwo(s2[u], y2);
      SimpsonAddTwo(s4[u], y4);
    }
  }
}

// The moments m = 2 · SIMPS(NGRID − 1, kGridStep, Y) of Y = YM0, YM2 = w²·YM0
// and YM4 = w⁴·YM0 for U entries in one pass over the grid, where
// ym0(u, k, y) stores YM0 of entry u at grid point k (0-based) in y. Each
// running sum receives SIMPS's terms in SIMPS's order, so the moments are the
// bits of three SIMPS calls on filled arrays; the entries' sums are
// independent, so their operations overlap. NGRID − 1 intervals is odd: the
// last sample enters with weight −1. The factor 2 makes the one-sided
// spectrum two-sided.
template <int U, typename T, typename Ym0>
[[gnu::always_inline]] inline void MomentSweep(const GridFactors& grid, const Ym0& ym0, T m0[],
                                               T m2[], T m4[]) {
  T y[U], s0[U], s2[U], s4[U];
  for (int u = 0; u < U; ++u) {
    ym0(u, 0, y[u]);
    s0[u] = y[u];
    s2[u] = grid.w2[0] * y[u];
    s4[u] = grid.w4[0] * y[u];
  }
  constexpr int32_t M = (NGRID - 1) / 2;
  for (int32_t j = 1; j <= M; ++j) {
    MomentPoint<U, 4>(grid, ym0, 2 * j - 1, y, s0, s2, s4);
    MomentPoint<U, 2>(grid, ym0, 2 * j, y, s0, s2, s4);
  }
  constexpr int32_t kLast = NGRID - 1;
  const double h = static_cast<double>(kGridStep);
  for (int u = 0; u < U; ++u) ym0(u, kLast, y[u]);
  for (int u = 0; u < U; ++u) {
    T S;
    SimpsonClose(s0[u], y[u], h, S);
    m0[u] = 2.0 * S;
    SimpsonClose(s2[u], grid.w2[kLast] * y[u], h, S);
    m2[u] = 2.0 * S;
    SimpsonClose(s4[u], grid.w4[kLast] * y[u], h, S);
    m4[u] = 2.0 * S;
  }
}

}  // namespace rvtmatch
