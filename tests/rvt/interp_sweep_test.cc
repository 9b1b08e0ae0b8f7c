// The table look-ups as the random-vibration stage uses them: the merged walk
// over many queries must give the values of one forward scan per query, bit
// for bit, for any table and any order of queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/interp.h"
#include "support/written_lookup.h"

namespace rvtmatch {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Table {
  std::string name;
  std::vector<float> X, Y;
};

// A frequency list like the run's (0.02, 0.05, then log-spaced 0.1 to 100 Hz
// with ratios about 1), and the ways a list can fail to ascend.
std::vector<Table> Tables() {
  Table list{"ascending list", {0.02f, 0.05f}, {1.0f, 1.0f}};
  for (int32_t j = 0; j < 100; ++j) {
    list.X.push_back(static_cast<float>(0.1 * std::pow(1000.0, j / 99.0)));
    list.Y.push_back(1.0f + 0.37f * static_cast<float>(std::sin(0.7 * j)));
  }
  Table repeated = list;
  repeated.name = "repeated abscissa";
  repeated.X[40] = repeated.X[39];
  Table swapped = list;
  swapped.name = "two entries swapped";
  std::swap(swapped.X[50], swapped.X[51]);
  Table descending = list;
  descending.name = "descending";
  std::reverse(descending.X.begin(), descending.X.end());
  Table nan = list;
  nan.name = "NaN abscissa";
  nan.X[60] = kNaN;
  return {list,
          repeated,
          swapped,
          descending,
          nan,
          {"one point", {3.0f}, {5.0f}},
          {"two points", {1.0f, 2.0f}, {4.0f, 8.0f}}};
}

// The fine grid in both directions, and a scrambled set with the table's own
// abscissae, values beyond both ends and a NaN.
std::vector<std::pair<std::string, std::vector<float>>> Queries(const Table& t) {
  std::vector<float> up;
  for (int32_t k = 0; k < 30000; ++k) up.push_back(static_cast<float>(0.005 * k + 0.0001));
  std::vector<float> down(up.rbegin(), up.rend());
  std::vector<float> mixed = {50.0f, 0.01f, kNaN, 1.0e6f, -1.0f, 0.0751f, 2.0f, 7.0f, 0.2f};
  for (float x : t.X) mixed.push_back(x);
  for (size_t j = 0; j < t.X.size(); j += 3) mixed.push_back(t.X[t.X.size() - 1 - j] * 1.0001f);
  return {{"grid upward", up}, {"grid downward", down}, {"mixed", mixed}};
}

TEST(InterpolationSweep, GivesTheValuesOfOneLookUpPerQuery) {
  for (const Table& t : Tables()) {
    for (const auto& [order, XV] : Queries(t)) {
      const int32_t N = static_cast<int32_t>(t.X.size());
      const int32_t count = static_cast<int32_t>(XV.size());
      std::vector<float> p(XV.size()), b(XV.size());
      INTERPSweep(t.X.data(), t.Y.data(), N, XV.data(), count, p.data());
      INTERBSweep(t.X.data(), t.Y.data(), N, XV.data(), count, b.data());
      int32_t faults = 0;
      for (int32_t j = 0; j < count; ++j) {
        float one_p = 0.0f, one_b = 0.0f;
        INTERP(t.X.data(), t.Y.data(), N, XV[j], one_p);
        INTERB(t.X.data(), t.Y.data(), N, XV[j], one_b);
        if (!SameBits(p[j], one_p) || !SameBits(b[j], one_b)) ++faults;
      }
      EXPECT_EQ(faults, 0) << t.name << ", " << order;
    }
  }
}

TEST(InterpolationSweep, FindsTheIntervalsOfTheWrittenScanInALongTable) {
  // A table as long as the fine grid with a stretch of repeated abscissae,
  // walked by queries on and between its abscissae; then the same table
  // with a stretch out of order, where the first abscissa above a query is
  // not the nearest one and every query is scanned from X(2).
  constexpr int32_t kN = 30000;
  std::vector<float> X, Y;
  for (int32_t k = 0; k < kN; ++k) {
    X.push_back(static_cast<float>(0.005 * k + 0.0001));
    Y.push_back(static_cast<float>(std::cos(0.001 * k)));
  }
  std::fill(X.begin() + 500, X.begin() + 510, X[500]);
  std::vector<float> XV;
  for (int32_t k = 1; k < kN; k += 97) {
    XV.push_back(X[k]);
    XV.push_back(0.5f * (X[k - 1] + X[k]));
  }
  for (bool scrambled : {false, true}) {
    if (scrambled) std::reverse(X.begin() + 1000, X.begin() + 1040);
    const int32_t count = static_cast<int32_t>(XV.size());
    std::vector<float> p(XV.size()), b(XV.size());
    INTERPSweep(X.data(), Y.data(), kN, XV.data(), count, p.data());
    INTERBSweep(X.data(), Y.data(), kN, XV.data(), count, b.data());
    int32_t faults = 0;
    for (int32_t j = 0; j < count; ++j) {
      if (!SameBits(p[j], testing::WrittenLookup(X, Y, XV[j], false)) ||
          !SameBits(b[j], testing::WrittenLookup(X, Y, XV[j], true))) {
        ++faults;
      }
    }
    EXPECT_EQ(faults, 0) << (scrambled ? "scrambled" : "ascending");
  }
}

}  // namespace
}  // namespace rvtmatch
