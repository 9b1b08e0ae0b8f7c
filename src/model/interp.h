// Table lookups for a tabulated function of frequency.
//
// INTERP: linear interpolation in X(1..N), Y(1..N) at XV; outside the table
// the end values are held (YV = Y(1) for XV <= X(1), YV = Y(N) for
// XV >= X(N)).
// INTERB: the same inside the table, but YV = 1.0 at or outside either end,
// because outside the table a correction factor must be neutral.
//
// X[0] is X(1). Linear in the values themselves; the arithmetic is done in
// double from the float table entries and rounded once to float on store.
// The interval is found by a forward scan from X(2) for the first X(i) > XV
// (no bisection), so a repeated abscissa is skipped over and an interior
// abscissa X(k) yields Y(k) exactly.
//
// Not checked: N >= 1 and ascending abscissae are the caller's business; an
// unordered table gives whatever the scan and the formula give. No element
// outside X(1..N), Y(1..N) is ever read; a NaN query is treated as lying at
// or below X(1).
#pragma once

#include <cstdint>

namespace rvtmatch {

void INTERP(const float X[], const float Y[], int32_t N, float XV, float& YV);
void INTERB(const float X[], const float Y[], int32_t N, float XV, float& YV);

// INTERP and INTERB for a run of queries against one table, with the same
// results bit for bit, and the one scan both procedures use. When a query is
// not smaller than the previous interior one, every X(j) the previous scan
// stepped over is still <= the new query (or NaN, which never stops the
// scan), so on the fast kernel path (common/kernel_path.h) the scan resumes
// where it stopped: M ascending queries cost O(N + M) instead of O(N·M). A
// smaller query, and every query on the straightforward path, scans from
// X(2). Any table and any order of queries give INTERP's and INTERB's values.
//
// Holds pointers to X(1..N) and Y(1..N), which must outlive it and not change
// while it is used; N >= 1, as for INTERP.
class AscendingLookup {
 public:
  AscendingLookup(const float X[], const float Y[], int32_t N);

  float INTERP(float XV);  // the YV of INTERP(X, Y, N, XV, YV)
  float INTERB(float XV);  // the YV of INTERB(X, Y, N, XV, YV)

 private:
  float Interior(float XV);

  const float* X_;
  const float* Y_;
  int32_t N_;
  bool resume_;           // the fast path: a scan may resume
  int32_t k_ = 1;         // 0-based index where the last scan stopped
  bool scanned_ = false;  // whether last_ holds an abscissa
  float last_ = 0.0f;     // abscissa of the last scan
};

// Many queries, YV[j] = INTERP (or INTERB) at XV[j], j = 0..count − 1, as one
// AscendingLookup gives them (its scan, with the state in locals). YV may not
// overlap X, Y or XV.
void INTERPSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]);
void INTERBSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]);

}  // namespace rvtmatch
