#include "model/interp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rvtmatch {
namespace {

// A four-point table embedded between guard entries: any read outside the
// table would pick up a guard and change a result.
constexpr float kGuard = 1.0e30f;
constexpr std::array<float, 6> kXStore = {kGuard, 1.0f, 2.0f, 4.0f, 8.0f, -kGuard};
constexpr std::array<float, 6> kYStore = {kGuard, 10.0f, 20.0f, 0.0f, -8.0f, kGuard};
const float* const kX = kXStore.data() + 1;
const float* const kY = kYStore.data() + 1;
constexpr int32_t kN = 4;

float ValueOfINTERP(const float X[], const float Y[], int32_t N, float XV) {
  float YV = std::numeric_limits<float>::quiet_NaN();
  INTERP(X, Y, N, XV, YV);
  return YV;
}

float ValueOfINTERB(const float X[], const float Y[], int32_t N, float XV) {
  float YV = std::numeric_limits<float>::quiet_NaN();
  INTERB(X, Y, N, XV, YV);
  return YV;
}

TEST(INTERP, HoldsTheEndValuesAtAndBeyondTheEnds) {
  struct Case {
    float XV;
    float expected;
  };
  const Case cases[] = {{-5.0f, 10.0f}, {0.999f, 10.0f}, {1.0f, 10.0f},
                        {8.0f, -8.0f},  {8.001f, -8.0f}, {1.0e20f, -8.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.XV);
    EXPECT_EQ(ValueOfINTERP(kX, kY, kN, c.XV), c.expected);
  }
}

TEST(INTERB, ReturnsOneAtAndBeyondTheEnds) {
  for (float XV : {-5.0f, 0.999f, 1.0f, 8.0f, 8.001f, 1.0e20f}) {
    SCOPED_TRACE(XV);
    EXPECT_EQ(ValueOfINTERB(kX, kY, kN, XV), 1.0f);
  }
}

TEST(INTERP, IsLinearBetweenNeighboursAndExactAtInteriorAbscissae) {
  struct Case {
    float XV;
    float expected;
  };
  // All values exact in binary, so a right formula must hit them exactly.
  const Case cases[] = {{1.5f, 15.0f}, {1.25f, 12.5f}, {2.0f, 20.0f}, {3.0f, 10.0f},
                        {4.0f, 0.0f},  {6.0f, -4.0f},  {7.0f, -6.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.XV);
    EXPECT_EQ(ValueOfINTERP(kX, kY, kN, c.XV), c.expected);
    EXPECT_EQ(ValueOfINTERB(kX, kY, kN, c.XV), c.expected);
  }
}

TEST(INTERP, WithOnePointAlwaysReturnsThatValueAndINTERBReturnsOne) {
  const float X[] = {3.0f};
  const float Y[] = {7.5f};
  for (float XV : {0.0f, 3.0f, 4.0f}) {
    SCOPED_TRACE(XV);
    EXPECT_EQ(ValueOfINTERP(X, Y, 1, XV), 7.5f);
    EXPECT_EQ(ValueOfINTERB(X, Y, 1, XV), 1.0f);
  }
}

TEST(INTERP, SkipsARepeatedAbscissa) {
  // The step at X = 2 is a jump from 10 to 20: the scan stops at the first
  // abscissa above the query, so X = 2 itself takes the right-hand value and
  // the zero-width interval is never divided by.
  const float X[] = {1.0f, 2.0f, 2.0f, 3.0f};
  const float Y[] = {0.0f, 10.0f, 20.0f, 30.0f};
  struct Case {
    float XV;
    float expected;
  };
  const Case cases[] = {{1.5f, 5.0f}, {2.0f, 20.0f}, {2.5f, 25.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.XV);
    EXPECT_EQ(ValueOfINTERP(X, Y, 4, c.XV), c.expected);
    EXPECT_EQ(ValueOfINTERB(X, Y, 4, c.XV), c.expected);
  }
}

TEST(INTERP, RoundsOnceFromHigherPrecisionArithmetic) {
  // A table of inexact values (a design spectrum shape). Arithmetic carried
  // in double and rounded once lands within half a unit in the last place of
  // the exact interpolant; single-precision arithmetic misses by several.
  constexpr int32_t kPoints = 7;
  const float X[kPoints] = {0.1f, 0.33f, 0.7f, 1.9f, 5.3f, 13.7f, 33.3f};
  const float Y[kPoints] = {0.013f, 0.071f, 0.29f, 0.31f, 0.17f, 0.041f, 0.0093f};
  constexpr long double kHalfUlpSlack = 1.0L + 1.0e-9L;  // double's own rounding
  for (int32_t j = 1; j <= 3900; ++j) {                  // up to 32.5, inside the table
    const float XV = 0.1f + 0.00831f * static_cast<float>(j);
    const int32_t i = static_cast<int32_t>(std::upper_bound(X, X + kPoints, XV) - X);
    const long double x0 = X[i - 1], x1 = X[i], y0 = Y[i - 1], y1 = Y[i];
    const long double exact = y0 + (static_cast<long double>(XV) - x0) * (y1 - y0) / (x1 - x0);
    const float magnitude = static_cast<float>(std::fabs(exact));
    const float ulp = std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude;
    ASSERT_LE(std::fabs(static_cast<long double>(ValueOfINTERP(X, Y, kPoints, XV)) - exact),
              0.5L * ulp * kHalfUlpSlack)
        << "XV = " << XV;
  }
}

}  // namespace
}  // namespace rvtmatch
