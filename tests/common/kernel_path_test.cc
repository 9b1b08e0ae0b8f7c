/*
 * Checks that ScopedKernelPath changes the path of its own thread until the scope closes, and that
 * RunInTwoParts obeys that path. The remaining tests pin the order, availability and lane counts
 * of the SIMD levels.
 */
#include "common/kernel_path.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "common/simd.h"
#include "common/two_part.h"

namespace rvtmatch {
namespace {

TEST(KernelPath, TheChoiceHoldsForTheThreadThatMadeItAndIsRestoredByTheScope) {
  ASSERT_EQ(ChosenKernelPath(), KernelPath::kFast);
  {
    const ScopedKernelPath plain(KernelPath::kStraightforward);
    EXPECT_TRUE(StraightforwardKernels());
    // A run on another thread (the Python module runs each run on one)
    // keeps its own choice.
    KernelPath seen = KernelPath::kStraightforward;
    // seen starts at the value the check below rejects, so only the new thread's own write can
    // satisfy it.
    std::thread other([&] { seen = ChosenKernelPath(); });
    other.join();
    EXPECT_EQ(seen, KernelPath::kFast);
  }
  EXPECT_EQ(ChosenKernelPath(), KernelPath::kFast);
}

TEST(KernelPath, OnTheStraightforwardPathBothPartsRunOnTheCallingThread) {
  const ScopedKernelPath plain(KernelPath::kStraightforward);
  // A default id equals no running thread's, so a part that never ran fails the checks below.
  std::array<std::thread::id, 2> ran_on;
  RunInTwoParts(
      [](void* context, int32_t part) {
        (*static_cast<std::array<std::thread::id, 2>*>(context))[part] = std::this_thread::get_id();
      },
      &ran_on);
  EXPECT_EQ(ran_on[0], std::this_thread::get_id());
  EXPECT_EQ(ran_on[1], std::this_thread::get_id());
}

TEST(SimdLevel, BestLevelIsAvailableAndPortableAlwaysIs) {
  EXPECT_TRUE(SimdLevelAvailable(SimdLevel::kPortable));
  EXPECT_TRUE(SimdLevelAvailable(BestSimdLevel()));
  // Needs kPortable to compare lowest among the levels.
  EXPECT_GE(BestSimdLevel(), SimdLevel::kPortable);
}

TEST(SimdLevel, EachLevelHoldsTwiceTheFloatsOfTheOneBelow) {
  EXPECT_EQ(LaneCount(SimdLevel::kPortable), 4);
  EXPECT_EQ(LaneCount(SimdLevel::kAvx2), 8);
  EXPECT_EQ(LaneCount(SimdLevel::kAvx512), kMaxFloatLanes);
}

}  // namespace
}  // namespace rvtmatch
