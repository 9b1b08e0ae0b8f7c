// A realistic scenario for the random-vibration tests: MW 7.6, stress drop
// 60 bar, epicentre 79 km, depth 12 km (R about 80 km), β 3.6 km/s, ρ 2.8
// g/cm³, Q = 250 f^0.6, κ 0.035 s, fmax 12 Hz of order 4, 5 % damping,
// half-space without amplification table, DRVT = 1/FC. The source and path
// blocks are filled by the derived-parameter formulas, as the run fills them.
#pragma once

#include <cstdint>
#include <memory>

#include "common/blocks.h"

namespace rvtmatch::rvt_test {

inline constexpr int32_t kScenarioOscillators = 58;

// A run context with FADATA, PIDATA, SPDATA.DAMP, MAINVARS.DRVT and the
// frequency list set: entries 1 and 2 at 0.02 and 0.05 Hz, then
// `oscillators` frequencies log-spaced from 0.1 to 100 Hz. Heap-allocated
// because the context is large.
std::unique_ptr<RunContext> MakeScenario(int32_t oscillators = kScenarioOscillators);

}  // namespace rvtmatch::rvt_test
