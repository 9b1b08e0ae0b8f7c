#include "common/large_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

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

}  // namespace
}  // namespace rvtmatch
