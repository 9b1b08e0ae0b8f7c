#include "common/large_block.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rvtmatch {

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Requests up to 32 MiB come from the heap, which keeps up to 64 MiB of
  // freed memory; every thread shares the one heap.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_ARENA_MAX, 1);
#endif
}

#if defined(__linux__)

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t Rounded(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

uintptr_t RoundedUp(uintptr_t address) { return (address + kHugePage - 1) / kHugePage * kHugePage; }

// The block that moves the heap's top to a huge-page boundary; it stays
// allocated for the whole process (only its first page is ever touched).
void* volatile heap_spacer = nullptr;

}  // namespace

void HeapOnHugePages() {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)  // mallinfo2
  if (heap_spacer != nullptr) return;
  constexpr size_t kHugeHeap = 2 * kHugePage;
  // Grow the heap now by more than the huge-page part and a boundary's
  // worth; the freed block stays with the heap (KeepFreedMemory) as its top.
  void* volatile grow = std::malloc(kHugeHeap + 2 * kHugePage);
  if (grow == nullptr) return;
  std::free(grow);
  // The top block runs from top_start to the heap's end; a spacer cut from
  // its start makes the next block begin on a huge-page boundary (a block of
  // n bytes takes n + 8 rounded up to 16, and the top starts 16-aligned).
  const auto end = reinterpret_cast<uintptr_t>(::sbrk(0));
  const size_t top = mallinfo2().keepcost;
  if (end == static_cast<uintptr_t>(-1) || top < kHugeHeap + 2 * kHugePage) return;
  const uintptr_t top_start = end - top;
  const uintptr_t boundary = RoundedUp(top_start + 64);
  // Marked before anything there is touched: a page faulted in first would
  // keep its 2 MiB range on small pages.
  (void)::madvise(reinterpret_cast<void*>(boundary), kHugeHeap, MADV_HUGEPAGE);
  heap_spacer = std::malloc(boundary - top_start - 8);
#endif
}

// An anonymous mapping one huge page longer than needed, cut down to the
// aligned part. Anonymous mappings are zero-filled by the system.
void* AllocateLarge(size_t bytes) {
  const size_t size = Rounded(bytes);
  const size_t span = size + kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + span;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* p = reinterpret_cast<void*>(aligned);
  // Advice only: refused (no huge pages configured), the block is still good.
  (void)::madvise(p, size, MADV_HUGEPAGE);
  return p;
}

void ReleaseLarge(void* p, size_t bytes) noexcept {
  if (p != nullptr) ::munmap(p, Rounded(bytes));
}

#else

void HeapOnHugePages() {}

void* AllocateLarge(size_t bytes) { return std::calloc(1, bytes); }

void ReleaseLarge(void* p, size_t) noexcept { std::free(p); }

#endif

}  // namespace rvtmatch
