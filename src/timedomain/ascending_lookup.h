// INTERP and INTERB (model/interp.h) for a run of abscissae taken in
// ascending order, with the same results bit for bit.
//
// INTERP's interior search scans from X(2) for the first X(i) > XV. When the
// next abscissa is not smaller than the last one scanned, every X(j) the last
// scan stepped over is still ≤ the new abscissa (or NaN, which never stops
// the scan), so the scan may resume where it stopped: a sweep over M
// ascending abscissae costs O(N + M) instead of O(N·M). An abscissa below the
// last one restarts the scan from X(2), so any order of queries gives the
// plain results. The end rules and the interpolation formula are INTERP's
// and INTERB's (double arithmetic from the float entries, rounded once).
//
// Holds pointers to X(1..N) and Y(1..N), which must outlive it and not change
// while it is used; N ≥ 1, as for INTERP.
#pragma once

#include <cstdint>

namespace rvtmatch {

class AscendingLookup {
 public:
  AscendingLookup(const float X[], const float Y[], int32_t N) : X_(X), Y_(Y), N_(N) {}

  float Interp(float XV);  // INTERP(X, Y, N, XV)
  float Interb(float XV);  // INTERB(X, Y, N, XV)

 private:
  float Interior(float XV);

  const float* X_;
  const float* Y_;
  int32_t N_;
  int32_t k_ = 1;         // 0-based index where the last scan stopped
  bool scanned_ = false;  // whether last_ holds an abscissa
  float last_ = 0.0f;     // abscissa of the last scan
};

}  // namespace rvtmatch
