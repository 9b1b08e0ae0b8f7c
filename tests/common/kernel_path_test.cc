#include "common/kernel_path.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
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

// The instruction-set extensions the operating system reports for this
// processor and has enabled (the "flags" line of /proc/cpuinfo), read
// independently of the program's detector; empty where there is no such file.
std::set<std::string> ReportedProcessorFlags() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string w; words >> w;) flags.insert(w);
    return flags;
  }
  return {};
}

const char* NameOf(SimdLevel level) {
  switch (level) {
    case SimdLevel::kAvx512:
      return "AVX-512F";
    case SimdLevel::kAvx2:
      return "AVX2";
    default:
      return "portable";
  }
}

// A detector that misses a level costs speed; one that claims a level the
// processor or the operating system lacks stops the run on an illegal
// instruction.
TEST(SimdLevel, TheChosenLevelIsTheWidestTheOperatingSystemReportsForThisProcessor) {
  SimdLevel widest = SimdLevel::kPortable;
#if RVTMATCH_X86_LEVELS
  const std::set<std::string> flags = ReportedProcessorFlags();
  if (flags.empty()) GTEST_SKIP() << "no processor flags in /proc/cpuinfo";
  if (flags.count("avx2")) widest = SimdLevel::kAvx2;
  if (flags.count("avx512f")) widest = SimdLevel::kAvx512;
#endif
  EXPECT_EQ(NameOf(BestSimdLevel()), std::string(NameOf(widest)));
  for (const SimdLevel level : {SimdLevel::kPortable, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    EXPECT_EQ(SimdLevelAvailable(level), level <= widest) << NameOf(level);
  }
}

}  // namespace
}  // namespace rvtmatch
