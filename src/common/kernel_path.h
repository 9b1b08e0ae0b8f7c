// Which implementation of the hot kernels a run uses. Both
// give the same digits: the fast path runs the lane kernels at the best
// instruction-set level (common/simd.h) on both cores (common/two_part.h),
// walks its table look-ups on from one query to the next and keeps the
// transform's twiddles; the straightforward path runs the plain
// single-threaded transcriptions, kept as the check of the fast ones.
//
// The choice is made once, at the start of a run, before any kernel runs,
// and holds for the thread that made it; each procedure that has both
// implementations asks for it here, so that no signature carries it. The
// fast path is the default.
#pragma once

namespace rvtmatch {

enum class KernelPath { kFast, kStraightforward };

void ChooseKernelPath(KernelPath path);

KernelPath ChosenKernelPath();

inline bool StraightforwardKernels() { return ChosenKernelPath() == KernelPath::kStraightforward; }

// Chooses a path for the life of the object and restores the previous choice
// after it: for a test, a benchmark or a fuzzer that runs a kernel on both.
class ScopedKernelPath {
 public:
  explicit ScopedKernelPath(KernelPath path) : previous_(ChosenKernelPath()) {
    ChooseKernelPath(path);
  }
  ~ScopedKernelPath() { ChooseKernelPath(previous_); }
  ScopedKernelPath(const ScopedKernelPath&) = delete;
  ScopedKernelPath& operator=(const ScopedKernelPath&) = delete;

 private:
  KernelPath previous_;
};

}  // namespace rvtmatch
