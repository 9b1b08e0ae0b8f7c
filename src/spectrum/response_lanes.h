// The fast ResponsePeaksOf: the oscillators packed one per double lane and
// integrated on both cores, with every peak (and RotD) bit for bit that of
// the straightforward path.
//
// Per call: each oscillator's constants are formed by SetUpTransition
// (the plain path's numbers), packed ResponseLaneCount(level) to a unit and
// scheduled on one core or two by the oscillator engine's plan
// (oscillator/lane_plan.h), the peaks gathered after both are done. A level
// the processor lacks runs at RunnableLevel(level). Reads and writes as
// ResponsePeaksOf.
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
