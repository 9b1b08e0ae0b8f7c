#include "common/large_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "common/blocks.h"

namespace rvtmatch {
namespace {

struct Odd {
  std::array<float, 3 * 1024 * 1024 / 4 + 5> big{};  // not a whole number of huge pages
  int32_t tail = 42;
};

// The blocks come value-initialised like make_unique, every byte writable
// to the end, and aligned for any type.
TEST(LargeBlock, ConstructsLikeMakeUniqueAndIsWritableToTheEnd) {
  LargePtr<Odd> odd = MakeLarge<Odd>();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(odd.get()) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(odd->tail, 42);
  for (float v : odd->big) ASSERT_EQ(v, 0.0f);
  odd->big.back() = 1.0f;
  odd->big.front() = 2.0f;
  EXPECT_EQ(odd->big.back() + odd->big.front(), 3.0f);
}

TEST(LargeBlock, HoldsARunContextWithItsDefaults) {
  LargePtr<RunContext> ctx = MakeLarge<RunContext>();
  const auto plain = std::make_unique<RunContext>();
  EXPECT_EQ(ctx->main.KEY6, plain->main.KEY6);
  EXPECT_EQ(ctx->spdata.NFREQ, plain->spdata.NFREQ);
  EXPECT_EQ(ctx->blank.THOUT.back(), 0.0f);
  // Several at once, released in any order.
  LargePtr<RunContext> second = MakeLarge<RunContext>();
  EXPECT_NE(second.get(), ctx.get());
  ctx.reset();
  second->blank.THOUT.back() = 1.0f;
}

// Moving the heap onto huge pages is advice: whatever the system allows, the
// allocator must go on handing out sound, separate blocks, and a second call
// changes nothing.
TEST(LargeBlock, HeapOnHugePagesLeavesTheAllocatorSound) {
  HeapOnHugePages();
  HeapOnHugePages();
  std::vector<std::vector<uint32_t>> blocks;
  for (size_t n = 1; n < (size_t{1} << 20); n = n * 3 + 1) {
    blocks.emplace_back(n, static_cast<uint32_t>(n));
  }
  std::vector<uint32_t> big(size_t{3} << 20 >> 2, 7u);  // across huge-page boundaries
  for (const auto& b : blocks) {
    for (uint32_t v : b) ASSERT_EQ(v, static_cast<uint32_t>(b.size()));
  }
  for (uint32_t v : big) ASSERT_EQ(v, 7u);
}

}  // namespace
}  // namespace rvtmatch
