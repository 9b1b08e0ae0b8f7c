// Two cores for one task: the second share (index 1) runs on a helper thread
// that lives for the whole process (started on first use, so no thread is
// created per call), the first share (index 0) on the calling thread; the
// call returns when both are done. The shares must write disjoint data;
// everything the second share wrote is visible to the caller on return.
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

// Starts the helper thread now rather than on first use, so that its start
// overlaps other work. Optional; does nothing when it is running already.
void StartTwoPartHelper();

}  // namespace rvtmatch
