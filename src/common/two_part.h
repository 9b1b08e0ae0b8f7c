// Two cores for one task: the second share (index 1) runs on a helper thread
// that lives for the whole process (started on first use, so no thread is
// created per call), the first share (index 0) on the calling thread; the
// call returns when both are done. The shares must write disjoint data;
// everything the second share wrote is visible to the caller on return.
#pragma once

#include <cstdint>
#include <type_traits>

namespace rvtmatch {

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

// Starts the helper thread now rather than on first use, so that its start
// overlaps other work. Optional; does nothing when it is running already.
void StartTwoPartHelper();

}  // namespace rvtmatch
