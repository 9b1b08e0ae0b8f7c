#include "model/interp.h"

#include "common/mathfns.h"

namespace rvtmatch {
namespace {

// Value on the interval that holds XV, for X(1) < XV < X(N).
inline float Interior(const float X[], const float Y[], int32_t N, float XV) {
  // First i >= 2 with XV < X(i), held as the 0-based index i - 1. The end
  // tests guarantee XV < X(N); the bound only matters for a NaN in the table.
  int32_t k = 1;
  while (k < N - 1 && !(XV < X[k])) ++k;
  const double x0 = static_cast<double>(X[k - 1]);
  const double y0 = static_cast<double>(Y[k - 1]);
  const double dx = static_cast<double>(X[k]) - x0;
  const double dy = static_cast<double>(Y[k]) - y0;
  return static_cast<float>(y0 + (static_cast<double>(XV) - x0) * dy / dx);
}

}  // namespace

void INTERP(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  // Written as !(XV > X(1)) so that a NaN query takes the first end.
  if (!(XV > X[0])) {
    YV = Y[0];
  } else if (XV >= X[N - 1]) {
    YV = Y[N - 1];
  } else {
    YV = Interior(X, Y, N, XV);
  }
}

void INTERB(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  if (!(XV > X[0]) || XV >= X[N - 1]) {
    YV = 1.0f;
  } else {
    YV = Interior(X, Y, N, XV);
  }
}

}  // namespace rvtmatch
