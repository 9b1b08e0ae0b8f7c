#include "common/kernel_path.h"

namespace rvtmatch {
namespace {

// Each thread's own choice, so that runs on different threads (the Python
// module runs each in a thread of its own) may choose differently. The
// helper thread of common/two_part.h keeps the default: it is handed work
// only on the fast path.
thread_local KernelPath chosen_path = KernelPath::kFast;

}  // namespace

void ChooseKernelPath(KernelPath path) { chosen_path = path; }

KernelPath ChosenKernelPath() { return chosen_path; }

}  // namespace rvtmatch
