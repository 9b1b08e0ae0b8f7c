// The fast SPECT: the oscillators of the list packed one per vector lane and
// integrated on both cores, with PAA and PRV bit for bit those of
// SPECTReference (spect.h).
//
// Per call: each oscillator's constants are formed exactly as CMPMAX/UCMPMX
// form them (same scalar code); oscillators are grouped by sub-step count
// NSUB (1 for T ≥ 10·DT, and for T < 10·DT with NSUB = 1, where UCMPMX
// equals CMPMAX) and packed LaneCount(level) to a vector unit, the last unit
// of a group padded with copies of its last oscillator. With two threads
// (the caller's and one more) the units, most sub-steps first, are dealt to
// the thread whose estimated time grows least (a thread's time is its total
// sub-steps, or the serial chain of its longest unit if that is longer), so
// the longest chains start at once on different cores and the short units
// fill the time beside them. Each thread's units are cut into batches of up
// to kMaxBatch, the batches of the two interleaved in one list, and each
// thread takes the next batch of the list until none is left, so that a
// helper thread that starts late leaves its work to the caller instead of
// being waited for. A unit is written only by the thread that runs it, and
// the peaks become PAA, PRV after both threads are done.
//
// `level` must be available on this processor (SimdLevelAvailable); kAuto
// starts the second thread only from kMinSubStepsForTwoParts vector sub-steps
// on (common/two_part.h).
// Reads and writes as SPECT.
#pragma once

#include <cstdint>

#include "common/blocks.h"
#include "common/simd.h"
#include "common/two_part.h"

namespace rvtmatch {

void SPECTWith(SimdLevel level, LaneThreads threads, const SPDATA& sp, int32_t NPT, float DT,
               const float ACC[], float PAA[], float PRV[]);

}  // namespace rvtmatch
