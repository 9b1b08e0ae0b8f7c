// Two cores for one task: the second share (index 1) runs on a helper thread
// that lives for the whole process (started on first use, so no thread is
// created per call), the first share (index 0) on the calling thread; the
// call returns when both are done. The shares must write disjoint data;
// everything the second share wrote is visible to the caller on return.
// On the straightforward kernel path (common/kernel_path.h) both shares run
// one after the other on the caller. Part of the speed layer with
// common/simd.h.
#pragma once

#include <cstdint>
#include <type_traits>

namespace rvtmatch {

// Work below these sizes runs whole on the calling thread: handing a share to
// the helper and waiting for it costs some microseconds, more than it saves.
// Grid points, transform bins or record samples of simple per-item work:
inline constexpr int32_t kMinItemsForTwoParts = 1024;
// Oscillators of a random-vibration pass (each a sweep of the whole grid):
inline constexpr int32_t kMinOscillatorsForTwoParts = 16;
// Vector sub-steps of the lane kernels of SPECT and of the response
// spectrum, in all (about 4 ns each, so a quarter of a millisecond of work):
inline constexpr int64_t kMinSubStepsForTwoParts = int64_t{1} << 16;
// Samples of a record laid out as text lines for its file:
inline constexpr int32_t kMinSamplesForTwoPartText = 4096;

// How many cores a lane kernel takes: kAuto the second only from
// kMinSubStepsForTwoParts vector sub-steps on; kOne and kTwo fix the count
// (for tests and benchmarks).
enum class LaneThreads { kAuto, kOne, kTwo };

// Whether a lane kernel of `substeps` vector sub-steps in all takes two.
inline bool UseTwoParts(LaneThreads threads, int64_t substeps) {
  if (threads != LaneThreads::kAuto) return threads == LaneThreads::kTwo;
  return substeps >= kMinSubStepsForTwoParts;
}

using PartTask = void (*)(void* context, int32_t part);

// Runs task(context, 0) and task(context, 1) at the same time. The task must
// not throw. When the helper cannot be had (it could not be started, or
// another thread is using it right now) both parts run one after the other
// on the caller, which gives the same results.
void RunInTwoParts(PartTask task, void* context);

// A range of independent items cut in two: body(first, middle) and
// body(middle, last) at the same time, each half on its own core. The body
// must not throw and the halves must write disjoint data.
template <typename Body>
void RunHalves(int32_t first, int32_t middle, int32_t last, Body&& body) {
  using Fn = std::remove_reference_t<Body>;
  struct Halves {
    Fn* body;
    int32_t bounds[3];
  } halves{&body, {first, middle, last}};
  RunInTwoParts(
      [](void* context, int32_t part) {
        const Halves& h = *static_cast<const Halves*>(context);
        (*h.body)(h.bounds[part], h.bounds[part + 1]);
      },
      &halves);
}

// The one policy of splitting independent items between the cores: [first,
// last) runs whole on the caller below min_items items; from there on it is
// cut in two shares, about half each, at first plus a multiple of `quantum`
// (a vector's worth of oscillators, a line's worth of samples), one share
// on each core as RunHalves runs them.
template <typename Body>
void RunSharesIfLarge(int32_t first, int32_t last, int32_t min_items, int32_t quantum,
                      Body&& body) {
  if (last - first < min_items) {
    body(first, last);
  } else {
    const int32_t quanta = (last - first + quantum - 1) / quantum;
    RunHalves(first, first + quanta / 2 * quantum, last, body);
  }
}

// Simple per-item work: RunSharesIfLarge from kMinItemsForTwoParts items on,
// cut anywhere.
template <typename Body>
void RunHalvesIfLarge(int32_t first, int32_t last, Body&& body) {
  RunSharesIfLarge(first, last, kMinItemsForTwoParts, 1, body);
}

// Starts the helper thread now rather than on first use, so that its start
// overlaps other work. Optional; does nothing when it is running already.
void StartTwoPartHelper();

}  // namespace rvtmatch
