#include "rvt/simps.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace rvtmatch {
namespace {

struct SimpsCase {
  int32_t N;
  float H;
  std::vector<double> Y;
  double expected;
};

TEST(SIMPS, GivesTheWorkedValuesOfTheEvenAndOddRules) {
  const SimpsCase cases[] = {
      {2, 1.0f, {1, 1, 1}, 2.0},                // even: exact for a constant
      {4, 1.0f, {0, 1, 4, 9, 16}, 64.0 / 3.0},  // even: exact for x² on 0..4
      {3, 1.0f, {1, 1, 1, 1}, 2.0},             // odd: (1 + 4 + 2 − 1) / 3
      {0, 1.0f, {5}, 0.0},                      // (Y(1) − Y(1)) H / 3
      {1, 1.5f, {3, 1}, 1.0},                   // (Y(1) − Y(2)) H / 3
  };
  for (const SimpsCase& c : cases) {
    double S = -1.0;
    SIMPS(c.N, c.H, c.Y.data(), S);
    EXPECT_DOUBLE_EQ(S, c.expected) << "N = " << c.N;
  }
}

TEST(SIMPS, WeighsEachSampleAsTheRuleForItsCountSays) {
  // Unit impulses recover the weights times H/3: for odd N the last sample
  // counts −1 and the one before it 2, for even N the ends count 1.
  const std::vector<std::vector<double>> weights = {
      {1, 4, 2, 4, 2, -1},  // N = 5
      {1, 4, 2, 4, 1},      // N = 4
  };
  for (const std::vector<double>& w : weights) {
    const int32_t N = static_cast<int32_t>(w.size()) - 1;
    for (int32_t j = 0; j <= N; ++j) {
      std::vector<double> y(w.size(), 0.0);
      y[j] = 1.0;
      double S = 0.0;
      SIMPS(N, 3.0f, y.data(), S);
      EXPECT_EQ(S, w[j]) << "N = " << N << ", sample " << j + 1;
    }
  }
}

TEST(SIMPS, UsesTheStepAsTheSinglePrecisionValueWidened) {
  const std::array<double, 3> y = {1.0, 1.0, 1.0};
  double S = 0.0;
  SIMPS(2, 0.005f, y.data(), S);
  EXPECT_EQ(S, 6.0 * static_cast<double>(0.005f) / 3.0);
  EXPECT_NE(S, 0.01);  // a double step would give this
}

struct BinomCase {
  int32_t K, N;
  float expected;
};

TEST(BINOM, GivesTheBinomialCoefficients) {
  const BinomCase cases[] = {
      {1, 5, 5.0f},      {2, 5, 10.0f},      {0, 7, 1.0f},    {4, 4, 1.0f},
      {0, 1, 1.0f},      {1, 1, 1.0f},       {3, 1, 1.0f},    {0, 0, 1.0f},
      {9, 19, 92378.0f}, {10, 19, 92378.0f}, {2, 19, 171.0f}, {6, 12, 924.0f},
  };
  for (const BinomCase& c : cases) {
    // Within four single-precision units: the coefficient is built by up to
    // 3(N − 1) rounded divisions and multiplications.
    EXPECT_FLOAT_EQ(BINOM(c.K, c.N), c.expected) << "C(" << c.N << ", " << c.K << ")";
  }
}

}  // namespace
}  // namespace rvtmatch
