// The least-squares loops of the wavelet matching at every instruction-set
// level this processor offers against the plain scalar loops written here:
// the normal equations and the elimination's row operation must be the same
// bits, on sizes that leave every remainder of a vector's width.
#include "timedomain/least_squares_kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "common/simd.h"
#include "support/levels.h"
#include "support/noise.h"

namespace rvtmatch {
namespace {

void ExpectSameBits(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want[i])) << "entry " << i;
  }
}

const int32_t kSizes[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 136};

TEST(LeastSquaresKernels, NormalEquationsAreTheSameBitsAtEveryLevel) {
  for (const int32_t M : kSizes) {
    SCOPED_TRACE(M);
    const int32_t rows = 2 * M + 3;
    const std::vector<double> C =
        GaussianNoise(7u + static_cast<uint32_t>(M), static_cast<size_t>(rows * M), 1.0);
    const std::vector<double> rhs = GaussianNoise(11u, static_cast<size_t>(rows), 1.0);
    std::vector<double> P(static_cast<size_t>(M * M), 0.0), p(static_cast<size_t>(M), 0.0);
    for (int32_t k = 0; k < rows; ++k) {
      const double* r = C.data() + k * M;
      for (int32_t i = 0; i < M; ++i) {
        for (int32_t j = i; j < M; ++j) P[static_cast<size_t>(i * M + j)] += r[i] * r[j];
        p[static_cast<size_t>(i)] += r[i] * rhs[static_cast<size_t>(k)];
      }
    }
    for (const SimdLevel level : AvailableLevels()) {
      SCOPED_TRACE(static_cast<int>(level));
      std::vector<double> Q(P.size(), 0.0), q(p.size(), 0.0);
      for (int32_t k = 0; k < rows; ++k) {
        AddRowProducts(level, C.data() + k * M, rhs[static_cast<size_t>(k)], M, Q.data(), q.data());
      }
      ExpectSameBits(Q, P);
      ExpectSameBits(q, p);
    }
  }
}

TEST(LeastSquaresKernels, TheEliminationRowOperationIsTheSameBitsAtEveryLevel) {
  for (const int32_t n : kSizes) {
    SCOPED_TRACE(n);
    const std::vector<double> from = GaussianNoise(3u, static_cast<size_t>(n), 1.0);
    const std::vector<double> start = GaussianNoise(5u, static_cast<size_t>(n), 1.0);
    const double f = 0.37151;
    std::vector<double> want = start;
    for (int32_t j = 0; j < n; ++j)
      want[static_cast<size_t>(j)] -= f * from[static_cast<size_t>(j)];
    for (const SimdLevel level : AvailableLevels()) {
      SCOPED_TRACE(static_cast<int>(level));
      std::vector<double> got = start;
      SubtractMultiple(level, f, from.data(), got.data(), n);
      ExpectSameBits(got, want);
    }
  }
}

}  // namespace
}  // namespace rvtmatch
