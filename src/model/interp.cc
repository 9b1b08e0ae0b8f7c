#include "model/interp.h"

#include "common/kernel_path.h"
#include "common/mathfns.h"

namespace rvtmatch {

namespace {

// The scan: from 0-based k, the first k in [k, N − 2] with XV < X[k], else
// N − 1 (the end tests guarantee XV < X(N); the bound only matters for a NaN
// in the table).
[[gnu::always_inline]] inline int32_t ScanFrom(const float X[], int32_t N, float XV, int32_t k) {
  while (k < N - 1 && !(XV < X[k])) ++k;
  return k;
}

// The value on the interval X[k − 1]..X[k], in double, rounded once.
[[gnu::always_inline]] inline float OnInterval(const float X[], const float Y[], int32_t k,
                                               float XV) {
  const double x0 = static_cast<double>(X[k - 1]);
  const double y0 = static_cast<double>(Y[k - 1]);
  const double dx = static_cast<double>(X[k]) - x0;
  const double dy = static_cast<double>(Y[k]) - y0;
  return static_cast<float>(y0 + (static_cast<double>(XV) - x0) * dy / dx);
}

// AscendingLookup's INTERP (kNeutralEnds false) or INTERB over XV[0..count),
// with the lookup's state in locals so that it stays in registers.
template <bool kNeutralEnds>
void Sweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
           float YV[]) {
  const bool resume = !StraightforwardKernels();
  int32_t k = 1;
  bool scanned = false;
  float last = 0.0f;
  for (int32_t j = 0; j < count; ++j) {
    const float xv = XV[j];
    if (!(xv > X[0])) {
      YV[j] = kNeutralEnds ? 1.0f : Y[0];
    } else if (xv >= X[N - 1]) {
      YV[j] = kNeutralEnds ? 1.0f : Y[N - 1];
    } else {
      if (!resume || !scanned || !(xv >= last)) k = 1;
      scanned = true;
      last = xv;
      k = ScanFrom(X, N, xv, k);
      YV[j] = OnInterval(X, Y, k, xv);
    }
  }
}

}  // namespace

AscendingLookup::AscendingLookup(const float X[], const float Y[], int32_t N)
    : X_(X), Y_(Y), N_(N), resume_(!StraightforwardKernels()) {}

float AscendingLookup::Interior(float XV) {
  if (!resume_ || !scanned_ || !(XV >= last_)) k_ = 1;
  scanned_ = true;
  last_ = XV;
  k_ = ScanFrom(X_, N_, XV, k_);
  return OnInterval(X_, Y_, k_, XV);
}

// The end tests are written !(XV > X(1)) so that a NaN query takes the first
// end.
float AscendingLookup::INTERP(float XV) {
  if (!(XV > X_[0])) return Y_[0];
  if (XV >= X_[N_ - 1]) return Y_[N_ - 1];
  return Interior(XV);
}

float AscendingLookup::INTERB(float XV) {
  if (!(XV > X_[0]) || XV >= X_[N_ - 1]) return 1.0f;
  return Interior(XV);
}

void INTERP(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  YV = AscendingLookup(X, Y, N).INTERP(XV);
}

void INTERB(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  YV = AscendingLookup(X, Y, N).INTERB(XV);
}

void INTERPSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]) {
  Sweep<false>(X, Y, N, XV, count, YV);
}

void INTERBSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]) {
  Sweep<true>(X, Y, N, XV, count, YV);
}

}  // namespace rvtmatch
