// Storage for the run's large blocks (the run context, the transform work
// arrays): a few megabytes that every run touches from end to end.
//
// Touching fresh memory costs one page fault per 4 KiB page, and on a
// virtual machine each fault costs microseconds: for the blocks of one run
// that adds up to milliseconds, a good part of a whole run. Where the system
// offers transparent huge pages on request, the blocks are placed on whole
// 2 MiB pages so that a handful of faults maps them all. Elsewhere, or when
// the request is refused, they are ordinary zeroed memory. The contents are
// the same either way: a block is constructed with T{} like make_unique.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace rvtmatch {

// Asks the memory allocator to keep freed memory for reuse instead of giving
// it back to the system, and to serve large requests from that pool rather
// than from fresh mappings: a run allocates and frees buffers of a few
// hundred kilobytes again and again, and each fresh page costs a fault.
// Called once at program start; harmless where the allocator has no such
// settings.
void KeepFreedMemory();

// Lets the heap's next few megabytes come on 2 MiB pages, so that the
// run's many buffers of tens to hundreds of kilobytes (output buffers, file
// texts, records) cost a few faults instead of one per 4 KiB page: the heap
// is made to grow in large steps from a huge-page boundary, and that part is
// marked for huge pages. Call once at program start, after KeepFreedMemory.
// Advice only: where the system or the allocator does not allow it, nothing
// changes but the speed.
void HeapOnHugePages();

// Zeroed memory of at least `bytes`, aligned for any type; nullptr when the
// system has none (the caller reports it). Release with ReleaseLarge.
void* AllocateLarge(size_t bytes);
void ReleaseLarge(void* p, size_t bytes) noexcept;

template <typename T>
struct LargeDeleter {
  void operator()(T* p) const noexcept {
    p->~T();
    ReleaseLarge(p, sizeof(T));
  }
};

template <typename T>
using LargePtr = std::unique_ptr<T, LargeDeleter<T>>;

template <typename T>
LargePtr<T> MakeLarge() {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  void* p = AllocateLarge(sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  try {
    return LargePtr<T>(new (p) T{});
  } catch (...) {
    ReleaseLarge(p, sizeof(T));
    throw;
  }
}

}  // namespace rvtmatch
