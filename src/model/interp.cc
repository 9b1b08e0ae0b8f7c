#include "model/interp.h"

#include "common/mathfns.h"

namespace rvtmatch {
namespace {

// The search: the first 0-based k in [k, N − 2] with XV < X[k], else N − 1
// (the end tests guarantee XV < X(N); the bound only matters for a NaN in the
// table). Called with k = 1 it is the scan from X(2).
int32_t FirstAbove(const float X[], int32_t N, float XV, int32_t k) {
  while (k < N - 1 && !(XV < X[k])) ++k;
  return k;
}

// Value on the interval X[k − 1]..X[k] at XV.
inline float OnInterval(const float X[], const float Y[], int32_t k, float XV) {
  const double x0 = static_cast<double>(X[k - 1]);
  const double y0 = static_cast<double>(Y[k - 1]);
  const double dx = static_cast<double>(X[k]) - x0;
  const double dy = static_cast<double>(Y[k]) - y0;
  return static_cast<float>(y0 + (static_cast<double>(XV) - x0) * dy / dx);
}

// Written as !(XV > X(1)) so that a NaN query takes the first end.
inline bool AtOrBelowFirst(const float X[], float XV) { return !(XV > X[0]); }

bool NeverDescends(const float X[], int32_t N) {
  for (int32_t k = 0; k + 1 < N; ++k) {
    if (!(X[k] <= X[k + 1])) return false;
  }
  return true;
}

// The sweep for either procedure: `neutral_ends` selects INTERB's 1.0.
void Sweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
           float YV[], bool neutral_ends) {
  const bool walk = NeverDescends(X, N);
  int32_t k = 1;
  float previous = XV[0];
  for (int32_t j = 0; j < count; ++j) {
    const float xv = XV[j];
    if (AtOrBelowFirst(X, xv)) {
      YV[j] = neutral_ends ? 1.0f : Y[0];
    } else if (xv >= X[N - 1]) {
      YV[j] = neutral_ends ? 1.0f : Y[N - 1];
    } else if (walk) {
      if (xv < previous) k = 1;
      k = FirstAbove(X, N, xv, k);
      previous = xv;
      YV[j] = OnInterval(X, Y, k, xv);
    } else {
      YV[j] = OnInterval(X, Y, FirstAbove(X, N, xv, 1), xv);
    }
  }
}

}  // namespace

void INTERP(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  if (AtOrBelowFirst(X, XV)) {
    YV = Y[0];
  } else if (XV >= X[N - 1]) {
    YV = Y[N - 1];
  } else {
    YV = OnInterval(X, Y, FirstAbove(X, N, XV, 1), XV);
  }
}

void INTERB(const float X[], const float Y[], int32_t N, float XV, float& YV) {
  if (AtOrBelowFirst(X, XV) || XV >= X[N - 1]) {
    YV = 1.0f;
  } else {
    YV = OnInterval(X, Y, FirstAbove(X, N, XV, 1), XV);
  }
}

void InterpSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]) {
  if (count > 0) Sweep(X, Y, N, XV, count, YV, false);
}

void InterbSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]) {
  if (count > 0) Sweep(X, Y, N, XV, count, YV, true);
}

}  // namespace rvtmatch
