#include "model/interp.h"

#include "common/kernel_path.h"
#include "common/mathfns.h"

namespace rvtmatch {

AscendingLookup::AscendingLookup(const float X[], const float Y[], int32_t N)
    : X_(X), Y_(Y), N_(N), resume_(!StraightforwardKernels()) {}

// The scan stops at the first 0-based k in [k, N − 2] with XV < X[k], else at
// N − 1 (the end tests guarantee XV < X(N); the bound only matters for a NaN
// in the table); the value is then formed on the interval X[k − 1]..X[k].
float AscendingLookup::Interior(float XV) {
  if (!resume_ || !scanned_ || !(XV >= last_)) k_ = 1;
  scanned_ = true;
  last_ = XV;
  while (k_ < N_ - 1 && !(XV < X_[k_])) ++k_;
  const double x0 = static_cast<double>(X_[k_ - 1]);
  const double y0 = static_cast<double>(Y_[k_ - 1]);
  const double dx = static_cast<double>(X_[k_]) - x0;
  const double dy = static_cast<double>(Y_[k_]) - y0;
  return static_cast<float>(y0 + (static_cast<double>(XV) - x0) * dy / dx);
}

// The end tests are written !(XV > X(1)) so that a NaN query takes the first
// end.
float AscendingLookup::Interp(float XV) {
  if (!(XV > X_[0])) return Y_[0];
  if (XV >= X_[N_ - 1]) return Y_[N_ - 1];
  return Interior(XV);
}

float AscendingLookup::Interb(float XV) {
  if (!(XV > X_[0]) || XV >= X_[N_ - 1]) return 1.0f;
  return Interior(XV);
}

void INTERP(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  YV = AscendingLookup(X, Y, N).Interp(XV);
}

void INTERB(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  YV = AscendingLookup(X, Y, N).Interb(XV);
}

void InterpSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]) {
  AscendingLookup lookup(X, Y, N);
  for (int32_t j = 0; j < count; ++j) YV[j] = lookup.Interp(XV[j]);
}

void InterbSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]) {
  AscendingLookup lookup(X, Y, N);
  for (int32_t j = 0; j < count; ++j) YV[j] = lookup.Interb(XV[j]);
}

}  // namespace rvtmatch
