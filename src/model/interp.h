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

}  // namespace rvtmatch
