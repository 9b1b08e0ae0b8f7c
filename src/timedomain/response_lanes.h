// The fast ResponsePeaksOf: the oscillators packed one per double lane and
// integrated on both cores, with every peak (and RotD) bit for bit that of
// the straightforward path.
//
// Per call: each oscillator's constants are formed by ResponseOscillatorOf
// (the plain path's numbers); oscillators are sorted by sub-step count NSUB,
// most first, and packed ResponseLaneCount(level) to a unit of equal NSUB,
// the last unit of a count padded with copies of its last oscillator; the
// units, in that order, are cut into batches of up to kResponseMaxBatch.
// With two threads (the caller's and the helper of RunInTwoParts) each
// thread takes the next batch until none is left, so the long chains start
// first and a helper that starts late leaves its work to the caller. A unit
// is written only by the thread that runs it; the peaks are gathered after
// both are done.
//
// `level` must be available on this processor (SimdLevelAvailable); kAuto
// starts the second thread only from kMinSubStepsForTwoParts vector
// sub-steps (common/two_part.h). Reads and writes as ResponsePeaksOf.
#pragma once

#include <span>
#include <vector>

#include "common/simd.h"
#include "common/two_part.h"
#include "spectrum/response_spectrum.h"

namespace rvtmatch {

std::vector<ResponsePeaks> ResponsePeaksInLanes(SimdLevel level, LaneThreads threads,
                                                const GroundMotion& motion,
                                                std::span<const SpectrumOscillator> oscillators);

}  // namespace rvtmatch
