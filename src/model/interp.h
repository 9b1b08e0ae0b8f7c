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
// The interval is found by a plain forward scan from X(2) for the first
// X(i) > XV (no bisection, no memory of the previous call), so a repeated
// abscissa is skipped over and an interior abscissa X(k) yields Y(k) exactly.
//
// Not checked: N >= 1 and ascending abscissae are the caller's business; an
// unordered table gives whatever the scan and the formula give. No element
// outside X(1..N), Y(1..N) is ever read; a NaN query is treated as
// lying at or below X(1).
#pragma once

#include <cstdint>

namespace rvtmatch {

void INTERP(const float X[], const float Y[], int32_t N, float XV, float& YV);
void INTERB(const float X[], const float Y[], int32_t N, float XV, float& YV);

// Many queries against one table: YV[j] receives exactly what INTERP (or
// INTERB) returns for XV[j], j = 0..count − 1, bit for bit. When the
// abscissae never descend (X(i) <= X(i+1) throughout; a NaN fails the test)
// each interval is found by walking on from the previous query's interval,
// which gives the same first index as the scan from X(2) because the queries
// are taken in order and the walk starts again from X(2) whenever a query is
// smaller than the one before. Any other table gets the plain scan for every
// query. YV may not overlap X, Y or XV.
void InterpSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]);
void InterbSweep(const float X[], const float Y[], int32_t N, const float XV[], int32_t count,
                 float YV[]);

}  // namespace rvtmatch
