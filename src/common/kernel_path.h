// Which implementation of the hot kernels a run uses. Both give the same
// digits; the straightforward path is the plain transcription kept as the
// check of the fast one.
#pragma once

namespace rvtmatch {

enum class KernelPath { kFast, kStraightforward };

}  // namespace rvtmatch
