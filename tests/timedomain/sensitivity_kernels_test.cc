// The sensitivity sum of the wavelet matching at every instruction-set level
// this processor offers: the same bits at every level, and against a plain
// sum of its terms written here, within the rounding of a few hundred double
// additions, on spans that leave every remainder of sixteen terms, start at
// any sample and reach the kernel's first lag.
#include "timedomain/sensitivity_kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/simd.h"
#include "support/levels.h"

namespace rvtmatch {
namespace {

struct Span {
  int32_t from, to, m;
};

// Empty, shorter than one block of sixteen, whole blocks with and without a
// remainder, one ending at the sample itself (lag 0), one far from it.
const Span kSpans[] = {{5, 4, 10},  {3, 3, 3},     {0, 14, 20},    {2, 17, 40},
                       {7, 38, 38}, {0, 255, 300}, {11, 266, 299}, {100, 180, 700}};

// Reordering a sum of n terms of size about 1 moves it by a few units in the
// last place of the largest partial sum: 1e-13 of the sum of magnitudes is
// far below any wrong index or missing term (each term is about 1e-3 of it).
constexpr double kReorderTolerance = 1e-13;

TEST(SensitivityKernels, TheResponseSumIsTheSameBitsAtEveryLevelAndTheSumOfItsTerms) {
  std::mt19937 gen(29);
  std::normal_distribution<double> value(0.0, 1.0);
  std::vector<double> w(800);
  std::vector<float> K(800);
  for (double& x : w) x = value(gen);
  for (float& k : K) k = static_cast<float>(value(gen));
  for (const Span& s : kSpans) {
    SCOPED_TRACE(testing::Message() << s.from << ".." << s.to << " at " << s.m);
    double plain = 0.0, size = 0.0;
    for (int32_t n = s.from; n <= s.to; ++n) {
      const double term =
          w[static_cast<size_t>(n)] * static_cast<double>(K[static_cast<size_t>(s.m - n)]);
      plain += term;
      size += std::fabs(term);
    }
    const double first =
        WaveletResponseAt(SimdLevel::kPortable, w.data(), K.data(), s.from, s.to, s.m);
    EXPECT_NEAR(first, plain, kReorderTolerance * size);
    for (const SimdLevel level : AvailableLevels()) {
      SCOPED_TRACE(static_cast<int>(level));
      const double got = WaveletResponseAt(level, w.data(), K.data(), s.from, s.to, s.m);
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(first));
    }
  }
}

}  // namespace
}  // namespace rvtmatch
