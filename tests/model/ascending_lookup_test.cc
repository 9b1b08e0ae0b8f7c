// The one scan of the table look-ups: a lookup that resumes its scan from
// one query to the next must give, bit for bit, what a fresh scan from X(2)
// gives for each query, for any table and any order of queries, on both
// kernel paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/kernel_path.h"
#include "model/interp.h"
#include "support/written_lookup.h"

namespace rvtmatch {
namespace {

struct Table {
  std::string name;
  std::vector<float> X, Y;
};

std::vector<Table> Tables() {
  std::mt19937 gen(41u);
  std::uniform_real_distribution<float> value(-2.0f, 3.0f);
  auto values = [&](size_t n) {
    std::vector<float> y(n);
    for (float& v : y) v = value(gen);
    return y;
  };
  std::vector<float> grid(3000);
  for (size_t j = 0; j < grid.size(); ++j) grid[j] = 0.0001f + 0.005f * static_cast<float>(j);
  const std::vector<float> repeats = {0.02f, 0.05f, 0.1f, 0.1f, 0.3f, 0.3f, 0.3f, 1.0f, 2.5f, 7.0f};
  const std::vector<float> unordered = {0.1f, 0.5f, 0.3f, 2.0f, 1.0f, 4.0f, 3.5f, 9.0f};
  std::vector<float> with_nan = {0.1f, 0.4f, 0.9f, 1.6f, 2.5f, 3.6f};
  with_nan[2] = std::numeric_limits<float>::quiet_NaN();
  return {{"fine grid", grid, values(grid.size())},
          {"repeated abscissae", repeats, values(repeats.size())},
          {"unordered", unordered, values(unordered.size())},
          {"NaN abscissa", with_nan, values(with_nan.size())},
          {"two entries", {1.0f, 2.0f}, {5.0f, -1.0f}},
          {"one entry", {1.0f}, {5.0f}}};
}

// Ascending abscissae across the whole table and beyond both ends, the table
// abscissae themselves among them; then the same set descending and
// shuffled, and a NaN.
std::vector<std::vector<float>> QueryRuns(const Table& t) {
  std::vector<float> q;
  const float lo = t.X.front() - 1.0f;
  const float hi = *std::max_element(t.X.begin(), t.X.end(), [](float a, float b) {
    return std::isnan(a) || (!std::isnan(b) && a < b);
  }) + 1.0f;
  for (int32_t i = 0; i <= 2000; ++i) q.push_back(lo + (hi - lo) * static_cast<float>(i) / 2000.0f);
  for (float x : t.X) q.push_back(x);
  std::sort(q.begin(), q.end());
  std::vector<float> down(q.rbegin(), q.rend());
  std::vector<float> shuffled = q;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3u));
  shuffled.push_back(std::numeric_limits<float>::quiet_NaN());
  shuffled.push_back(q[q.size() / 2]);
  return {q, down, shuffled};
}

void ExpectWrittenScanBits(KernelPath path) {
  ChooseKernelPath(path);
  for (const Table& t : Tables()) {
    const auto N = static_cast<int32_t>(t.X.size());
    for (const std::vector<float>& run : QueryRuns(t)) {
      AscendingLookup interp(t.X.data(), t.Y.data(), N);
      AscendingLookup interb(t.X.data(), t.Y.data(), N);
      for (const float XV : run) {
        float single_p = 0.0f, single_b = 0.0f;
        INTERP(t.X.data(), t.Y.data(), N, XV, single_p);
        INTERB(t.X.data(), t.Y.data(), N, XV, single_b);
        const uint32_t expected_p =
            std::bit_cast<uint32_t>(testing::WrittenLookup(t.X, t.Y, XV, false));
        const uint32_t expected_b =
            std::bit_cast<uint32_t>(testing::WrittenLookup(t.X, t.Y, XV, true));
        ASSERT_EQ(std::bit_cast<uint32_t>(interp.INTERP(XV)), expected_p)
            << t.name << ", INTERP at " << XV;
        ASSERT_EQ(std::bit_cast<uint32_t>(interb.INTERB(XV)), expected_b)
            << t.name << ", INTERB at " << XV;
        ASSERT_EQ(std::bit_cast<uint32_t>(single_p), expected_p) << t.name << ", INTERP at " << XV;
        ASSERT_EQ(std::bit_cast<uint32_t>(single_b), expected_b) << t.name << ", INTERB at " << XV;
      }
    }
  }
  ChooseKernelPath(KernelPath::kFast);
}

TEST(AscendingLookup, GivesTheBitsOfTheWrittenScanForAnyTableAndQueryOrder) {
  ExpectWrittenScanBits(KernelPath::kFast);
}

TEST(AscendingLookup, GivesTheSameBitsOnTheStraightforwardPath) {
  ExpectWrittenScanBits(KernelPath::kStraightforward);
}

}  // namespace
}  // namespace rvtmatch
