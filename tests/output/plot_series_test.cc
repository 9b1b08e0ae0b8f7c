/*
 * Checks the preparation of curves before they are drawn: scaling, finding the peak, and thinning
 * long records to the extremes of each pixel column. PeakIndex and ColumnExtrema return sample
 * indices, not values, so the caller can still work out the time of a sample.
 */
#include "output/plot_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rvtmatch {
namespace {

TEST(Scaled, MultipliesEveryValue) {
  const std::vector<float> target = {0.006f, 0.3f, 0.0f};
  const std::vector<float> upper = Scaled(target, 1.3f);
  ASSERT_EQ(upper.size(), 3u);
  // The same float product is formed on both sides, so exact equality is expected.
  EXPECT_EQ(upper[0], 1.3f * 0.006f);
  EXPECT_EQ(upper[1], 1.3f * 0.3f);
  EXPECT_EQ(upper[2], 0.0f);
}

TEST(PeakIndex, FindsTheFirstSampleOfLargestMagnitude) {
  // Samples 1 and 3 tie in magnitude; the sign is ignored and the earlier one wins.
  EXPECT_EQ(PeakIndex(std::vector<float>{0.1f, -0.3f, 0.2f, 0.3f}), 1);
  EXPECT_EQ(PeakIndex(std::vector<float>{0.0f, 0.0f}), 0);
  // No sample, no index: callers have to test for -1 before using the result.
  EXPECT_EQ(PeakIndex(std::vector<float>{}), -1);
}

TEST(ColumnExtrema, KeepsEverySampleOfAShortRecord) {
  // Twenty samples are just two per column, the most that thinning would keep, so all stay even
  // though they are equal.
  const std::vector<float> record(20, 1.0f);
  const std::vector<int32_t> picked = ColumnExtrema(record, 10);
  ASSERT_EQ(picked.size(), 20u);
  for (int32_t j = 0; j < 20; ++j) EXPECT_EQ(picked[static_cast<size_t>(j)], j);
}

// A long record: the picked samples, column by column, span exactly the
// range of the record in that column, in time order.
TEST(ColumnExtrema, CoversTheRangeOfEveryColumnInTimeOrder) {
  constexpr int32_t kColumns = 100;
  // 1037 is not a multiple of 100, so columns hold 10 or 11 samples: column 0 has samples 0 to 10,
  // column 1 has 11 to 20.
  std::vector<float> record(1037);
  for (size_t j = 0; j < record.size(); ++j) {
    record[j] = std::sin(0.37f * static_cast<float>(j)) * (1.0f + 0.01f * static_cast<float>(j));
  }
  const std::vector<int32_t> picked = ColumnExtrema(record, kColumns);
  ASSERT_TRUE(std::is_sorted(picked.begin(), picked.end()));
  // No index may appear twice, even where one sample is both extremes.
  ASSERT_EQ(std::adjacent_find(picked.begin(), picked.end()), picked.end());
  const auto n = static_cast<int64_t>(record.size());
  for (int32_t c = 0; c < kColumns; ++c) {
    // Starting at the infinities makes a column without a picked sample fail the comparison below.
    float lo = INFINITY, hi = -INFINITY, picked_lo = INFINITY, picked_hi = -INFINITY;
    for (int64_t j = 0; j < n; ++j) {
      // Sample j belongs to column j * kColumns / n in integer division; this must be the same
      // rule that ColumnExtrema uses. The product is formed in 64 bits so that long records cannot
      // overflow it.
      if (j * kColumns / n != c) continue;
      lo = std::min(lo, record[static_cast<size_t>(j)]);
      hi = std::max(hi, record[static_cast<size_t>(j)]);
    }
    for (const int32_t j : picked) {
      if (j * int64_t{kColumns} / n != c) continue;
      picked_lo = std::min(picked_lo, record[static_cast<size_t>(j)]);
      picked_hi = std::max(picked_hi, record[static_cast<size_t>(j)]);
    }
    EXPECT_EQ(picked_lo, lo) << "column " << c;
    EXPECT_EQ(picked_hi, hi) << "column " << c;
  }
  // Lowest and highest differ in all columns of this record, so each gives two samples.
  EXPECT_EQ(picked.size(), 2u * kColumns);
}

TEST(ColumnExtrema, GivesOneSampleForAColumnOfEqualSamples) {
  std::vector<float> record(40, 0.0f);
  record[5] = 1.0f;  // column 0 of 4 holds samples 0..9
  const std::vector<int32_t> picked = ColumnExtrema(record, 4);
  // Column 0 gives its first zero and the spike at 5; the constant columns give just their first
  // sample.
  EXPECT_EQ(picked, (std::vector<int32_t>{0, 5, 10, 20, 30}));
}

}  // namespace
}  // namespace rvtmatch
