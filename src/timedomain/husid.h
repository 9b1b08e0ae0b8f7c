// Arias intensity, the Husid curve and the significant duration of an
// acceleration record, and the largest gap between the normalised Husid
// curves of two records: the measures of how a record builds up and how long
// its strong shaking lasts.
//
// For A(1..N) in g at step DT s, the Husid curve is the running sum
//   I(j) = π·g/2 · Σ_{i ≤ j} A(i)²·DT   (g = 9.81 m/s², I in m/s),
// reached at the time t(j) = (j−1)·DT of sample j; the Arias intensity is
// I(N), and the normalised curve H(j) = I(j)/I(N). The time at which H
// reaches a level p is interpolated linearly between the two samples that
// bracket it; the 5-95 % duration is t(0.95) − t(0.05). Sums in double.
// A record without energy (all zero, or N < 1) has intensity, times and
// duration 0. No I/O, no allocation.
#pragma once

#include <cstdint>

namespace rvtmatch {

struct AriasMeasures {
  double intensity = 0.0;  // Arias intensity, m/s
  double t05 = 0.0;        // time at 5 % of it, s
  double t95 = 0.0;        // time at 95 % of it, s
  double duration = 0.0;   // t95 − t05, s
};

AriasMeasures AriasOf(const float A[], int32_t N, float DT);

// The time (s) at which the normalised Husid curve of A(1..N) reaches
// `level` (0 < level < 1), interpolated as for AriasOf; 0 for a record
// without energy.
double TimeAtHusidLevel(const float A[], int32_t N, float DT, double level);

// max over j of |HA(j) − HB(j)|, the normalised Husid curves of A(1..NA) and
// B(1..NB) on the same time step, each held at 1 after its last sample. A
// record without energy counts as a curve at 0 throughout.
double LargestHusidGap(const float A[], int32_t NA, const float B[], int32_t NB);

}  // namespace rvtmatch
