/*
 * Runs FillHalf through RunInTwoParts, first from one thread and then from four at once, and
 * checks that both parts ran once and left their results visible. Each call gets its own Halves,
 * so callers share no results.
 */
#include "common/two_part.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace rvtmatch {
namespace {

// Each part fills its half of a table and counts its calls.
struct Halves {
  std::array<int32_t, 2> calls{};
  std::array<std::vector<int64_t>, 2> values;
};

void FillHalf(void* context, int32_t part) {
  Halves& h = *static_cast<Halves*>(context);
  ++h.calls[part];
  // Clearing hides a repeated run from the size check, so only calls can reveal it.
  h.values[part].clear();
  for (int64_t j = 0; j < 10000; ++j) h.values[part].push_back(j * j + part);
}

void ExpectBothPartsOnce(const Halves& h) {
  for (int32_t part : {0, 1}) {
    EXPECT_EQ(h.calls[part], 1) << "part " << part;
    ASSERT_EQ(h.values[part].size(), 10000u);
    // 99980001 for part 0 and 99980002 for part 1, so swapped part numbers show.
    EXPECT_EQ(h.values[part][9999], 9999 * 9999 + part);
  }
}

TEST(RunInTwoParts, RunsEachPartOnceAndShowsWhatBothWrote) {
  for (int32_t round = 0; round < 50; ++round) {
    Halves h;
    RunInTwoParts(FillHalf, &h);
    ExpectBothPartsOnce(h);
  }
}

TEST(RunInTwoParts, ServesCallersFromSeveralThreadsAtOnce) {
  // A caller that finds the helper busy runs both parts itself.
  constexpr int32_t kCallers = 4;
  constexpr int32_t kRounds = 25;
  std::vector<std::vector<Halves>> results(kCallers, std::vector<Halves>(kRounds));
  std::vector<std::thread> callers;
  for (int32_t c = 0; c < kCallers; ++c) {
    // c is copied because the loop changes it while the threads run.
    callers.emplace_back([&results, c] {
      for (Halves& h : results[c]) RunInTwoParts(FillHalf, &h);
    });
  }
  for (std::thread& t : callers) t.join();
  for (const auto& rounds : results) {
    for (const Halves& h : rounds) ExpectBothPartsOnce(h);
  }
}

}  // namespace
}  // namespace rvtmatch
