// Two cores for one task: part 1 runs on a helper thread that lives for the
// whole process (started on first use, so no thread is created per call),
// part 0 on the calling thread; the call returns when both parts are done.
// The parts must write disjoint data; everything part 1 wrote is visible to
// the caller on return.
#pragma once

#include <cstdint>

namespace rvtmatch {

using PartTask = void (*)(void* context, int32_t part);

// Runs task(context, 0) and task(context, 1) at the same time. The task must
// not throw. When the
// helper cannot be had (it could not be started, or another thread is using
// it right now) both parts run one after the other on the caller, which
// gives the same results.
void RunInTwoParts(PartTask task, void* context);

}  // namespace rvtmatch
