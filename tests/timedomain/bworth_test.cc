#include "timedomain/bworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace rvtmatch {
namespace {

// The tabled values are given to five significant digits.
constexpr float kTabledDigits = 5e-6f;

struct ResponseCase {
  const char* name;
  float F, FC;
  int32_t N;
  float re, im;
};

TEST(BWORTH, MatchesTabledResponses) {
  const std::vector<ResponseCase> cases = {
      {"order 0", 3.7f, 1.0f, 0, 1.0f, 0.0f},
      {"order 0, zero corner", 3.7f, 0.0f, 0, 1.0f, 0.0f},
      {"first-order low-pass at the corner", 2.0f, 2.0f, 1, 0.5f, -0.5f},
      {"second-order low-pass at the corner", 5.0f, 5.0f, 2, 0.0f, -0.70711f},
      {"first-order high-pass at the corner", 0.3f, 0.3f, -1, 0.5f, 0.5f},
      {"fourth-order low-pass an octave above", 2.0f, 1.0f, 4, 0.013008f, 0.061007f},
      {"fourth-order high-pass an octave below", 0.5f, 1.0f, -4, 0.013008f, -0.061007f},
      {"high-pass at zero frequency", 0.0f, 1.0f, -2, 1.0f, 0.0f},
      {"low-pass at zero frequency", 0.0f, 1.0f, 3, 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    std::complex<float> H(-9.0f, -9.0f);
    BWORTH(c.F, c.FC, c.N, H);
    EXPECT_NEAR(H.real(), c.re, kTabledDigits) << c.name;
    EXPECT_NEAR(H.imag(), c.im, kTabledDigits) << c.name;
  }
}

TEST(BWORTH, ResponseIsExactlyOneForOrderZeroOrZeroFrequency) {
  for (auto [F, N] : {std::pair{0.0f, 5}, {0.0f, -5}, {12.5f, 0}}) {
    std::complex<float> H;
    BWORTH(F, 1.0f, N, H);
    EXPECT_EQ(H, std::complex<float>(1.0f, 0.0f)) << "F = " << F << ", N = " << N;
  }
}

TEST(BWORTH, SignOfCornerOrFrequencyDoesNotMatter) {
  for (int32_t N : {1, -2, 5, -7}) {
    std::complex<float> ref, neg_fc, neg_f;
    BWORTH(3.0f, 1.7f, N, ref);
    BWORTH(3.0f, -1.7f, N, neg_fc);
    BWORTH(-3.0f, 1.7f, N, neg_f);
    EXPECT_EQ(ref, neg_fc) << "N = " << N;
    EXPECT_EQ(ref, neg_f) << "N = " << N;
  }
}

TEST(BWORTH, MagnitudeFollowsButterworthFormulaForAllOrdersAndRatios) {
  // Single-precision poles and product of up to 20 factors: measured at most
  // 6.7e-6 (order 20 near the corner, where the nearest pole is 0.08 from s
  // and its rounded angle counts); a wrong pole angle is off by percents.
  constexpr double kMagnitudeRel = 2e-5;
  for (int32_t np = 1; np <= 20; ++np) {
    // 50 and 1000 take the wide product from order 18 and 10 on; responses
    // below the normal float range are left to the overflow test.
    for (double x : {0.01, 0.3, 0.9, 1.0, 1.1, 3.0, 20.0, 50.0, 1000.0}) {
      for (int32_t sign : {1, -1}) {
        const double xs = sign > 0 ? x : 1.0 / x;
        const double expected = 1.0 / std::sqrt(1.0 + std::pow(xs, 2.0 * np));
        if (expected < 1e-37) continue;
        std::complex<float> H;
        BWORTH(static_cast<float>(x), 1.0f, sign * np, H);
        const double got = std::hypot(double{H.real()}, double{H.imag()});
        EXPECT_NEAR(got / expected, 1.0, kMagnitudeRel) << "N = " << sign * np << ", x = " << x;
      }
    }
  }
}

TEST(BWORTH, HighPassIsConjugateOfLowPassAtReciprocalRatio) {
  // 1/(i·x) = conj(i/x) and the pole set is closed under conjugation, so the
  // two agree up to the rounding of poles taken in a different order:
  // measured 1.6e-6 of |H| at order 11.
  constexpr float kConjugateRel = 4e-6f;
  for (int32_t np : {1, 2, 3, 6, 11}) {
    for (float x : {0.2f, 0.5f, 2.0f, 7.0f}) {
      std::complex<float> low, high;
      BWORTH(x, 1.0f, np, low);
      BWORTH(1.0f, x, -np, high);
      const float scale = std::abs(low);
      EXPECT_NEAR(high.real(), low.real(), kConjugateRel * scale) << np << " " << x;
      EXPECT_NEAR(high.imag(), -low.imag(), kConjugateRel * scale) << np << " " << x;
    }
  }
}

TEST(BWORTH, ProductBeyondSinglePrecisionRangeIsEvaluatedWithoutOverflow) {
  // x^NP = 1e40 exceeds the single-precision range; the wide evaluation must
  // still give 1e-40 (a subnormal float, about 5 significant digits).
  constexpr double kSubnormalRel = 1e-4;
  for (auto [F, FC, N] : {std::tuple{100.0f, 1.0f, 20}, {1.0f, 100.0f, -20}}) {
    std::complex<float> H;
    BWORTH(F, FC, N, H);
    ASSERT_TRUE(std::isfinite(H.real()) && std::isfinite(H.imag())) << "N = " << N;
    EXPECT_NEAR(std::hypot(double{H.real()}, double{H.imag()}) / 1e-40, 1.0, kSubnormalRel)
        << "N = " << N;
  }
  // Well inside the range (|s|^NP = 1e36) the magnitude is a normal float.
  std::complex<float> H;
  BWORTH(1e6f, 1.0f, 6, H);
  EXPECT_NEAR(std::hypot(double{H.real()}, double{H.imag()}) / 1e-36, 1.0, 1e-5);
}

TEST(BWORTH, ZeroCornerLowPassGivesZeroResponse) {
  std::complex<float> H;
  BWORTH(2.0f, 0.0f, 4, H);
  EXPECT_EQ(H, std::complex<float>(0.0f, 0.0f));
}

TEST(FilterPairResponse, NegativeCornerAppliesTheReciprocalFilter) {
  constexpr float kRoundingRel = 2e-6f;  // two quotients and a product
  std::complex<float> H1, H2, pair;
  BWORTH(3.0f, 2.0f, 4, H1);
  BWORTH(3.0f, 0.5f, -2, H2);
  FilterPairResponse(3.0f, -2.0f, 4, 0.5f, -2, pair);
  const std::complex<float> expected = H2 / H1;
  EXPECT_NEAR(pair.real(), expected.real(), kRoundingRel * std::abs(expected));
  EXPECT_NEAR(pair.imag(), expected.imag(), kRoundingRel * std::abs(expected));

  FilterPairResponse(3.0f, 2.0f, 4, 0.5f, -2, pair);
  const std::complex<float> product = H1 * H2;
  EXPECT_NEAR(pair.real(), product.real(), kRoundingRel * std::abs(product));
  EXPECT_NEAR(pair.imag(), product.imag(), kRoundingRel * std::abs(product));
}

TEST(FilterPairResponse, BothOrdersZeroGiveExactlyOne) {
  std::complex<float> H;
  FilterPairResponse(7.0f, -3.0f, 0, 0.0f, 0, H);
  EXPECT_EQ(H, std::complex<float>(1.0f, 0.0f));
}

}  // namespace
}  // namespace rvtmatch
