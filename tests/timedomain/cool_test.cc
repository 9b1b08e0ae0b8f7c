#include "timedomain/cool.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "common/simd.h"

namespace rvtmatch {
namespace {

using Interleaved = std::vector<float>;

Interleaved RandomSignal(int32_t n, uint32_t seed, bool real_only) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Interleaved x(2 * static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    x[2 * k] = dist(gen);
    x[2 * k + 1] = real_only ? 0.0f : dist(gen);
  }
  return x;
}

// Direct O(N²) transform in long double, the independent reference.
std::vector<std::complex<long double>> DirectDft(const Interleaved& x, int sign) {
  const size_t n = x.size() / 2;
  const long double two_pi = 6.283185307179586476925286766559L;
  // Twiddles and samples in plain arrays, the products written out in real
  // and imaginary parts: the same sums, fast enough unoptimised (the
  // library's complex product also guards infinities).
  std::vector<long double> wr(n), wi(n), xr(n), xi(n);
  for (size_t m = 0; m < n; ++m) {
    const long double a = sign * two_pi * static_cast<long double>(m) / static_cast<long double>(n);
    wr[m] = std::cos(a);
    wi[m] = std::sin(a);
    xr[m] = x[2 * m];
    xi[m] = x[2 * m + 1];
  }
  const long double *c = wr.data(), *s = wi.data(), *p = xr.data(), *q = xi.data();
  std::vector<std::complex<long double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    long double re = 0.0L, im = 0.0L;
    size_t m = 0;  // j * k mod n
    for (size_t j = 0; j < n; ++j) {
      re += p[j] * c[m] - q[j] * s[m];
      im += p[j] * s[m] + q[j] * c[m];
      m += k;
      if (m >= n) m -= n;
    }
    out[k] = {re, im};
  }
  return out;
}

struct SmallCase {
  const char* name;
  int32_t NN;
  float SIGNI;
  Interleaved input;
  Interleaved expected;
};

TEST(COOL, SmallTransformsMatchTheirHandValues) {
  const std::vector<SmallCase> cases = {
      {"two points forward", 1, -1.0f, {3.0f, 1.0f, 2.0f, -5.0f}, {5.0f, -4.0f, 1.0f, 6.0f}},
      {"two points inverse", 1, 1.0f, {3.0f, 1.0f, 2.0f, -5.0f}, {5.0f, -4.0f, 1.0f, 6.0f}},
      {"four-point impulse at 1", 2, -1.0f, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1, 0}},
      {"four-point impulse at 2 forward",
       2,
       -1.0f,
       {0, 0, 1, 0, 0, 0, 0, 0},
       {1, 0, 0, -1, -1, 0, 0, 1}},
      {"four-point impulse at 2 inverse",
       2,
       1.0f,
       {0, 0, 1, 0, 0, 0, 0, 0},
       {1, 0, 0, 1, -1, 0, 0, -1}},
  };
  // The twiddles of these cases are cos/sin of 0, ±π/2 and ±π in single
  // precision: exact 0 and ±1 except sin(π) and cos(π/2) ≈ 4.4e-8.
  constexpr float kTwiddleRounding = 1e-7f;
  for (const auto& c : cases) {
    Interleaved x = c.input;
    COOL(c.NN, x.data(), c.SIGNI);
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(x[i], c.expected[i], kTwiddleRounding) << c.name << " at real " << i;
    }
  }
}

TEST(COOL, ForwardThenInverseReturnsNTimesInput) {
  // Measured at most 6e-7 of N (inputs within ±1) up to N = 4096; float
  // rounding grows with log2 N, a wrong twiddle or a missed exchange gives O(1).
  constexpr float kRoundTripRel = 2e-6f;
  for (int32_t NN : {1, 2, 3, 5, 8, 12}) {
    const int32_t n = 1 << NN;
    const Interleaved x = RandomSignal(n, 17u + static_cast<uint32_t>(NN), false);
    Interleaved y = x;
    COOL(NN, y.data(), -1.0f);
    COOL(NN, y.data(), 1.0f);
    for (size_t i = 0; i < x.size(); ++i) {
      ASSERT_NEAR(y[i], static_cast<float>(n) * x[i], kRoundTripRel * static_cast<float>(n))
          << "NN = " << NN << " at real " << i;
    }
  }
}

TEST(COOL, RealInputGivesConjugateSymmetricOutput) {
  // Both halves are rounded independently; measured 4e-7 relative to the
  // largest bin at N = 2048.
  constexpr float kSymmetryRel = 1e-6f;
  for (int32_t NN : {2, 6, 11}) {
    const int32_t n = 1 << NN;
    Interleaved x = RandomSignal(n, 5u, true);
    COOL(NN, x.data(), -1.0f);
    float largest = 0.0f;
    for (float v : x) largest = std::max(largest, std::fabs(v));
    auto re = [&](int32_t k) { return x[2 * static_cast<size_t>(k) - 2]; };
    auto im = [&](int32_t k) { return x[2 * static_cast<size_t>(k) - 1]; };
    for (int32_t k = 2; k <= n; ++k) {
      EXPECT_NEAR(re(n + 2 - k), re(k), kSymmetryRel * largest) << "NN = " << NN << ", k = " << k;
      EXPECT_NEAR(im(n + 2 - k), -im(k), kSymmetryRel * largest) << "NN = " << NN << ", k = " << k;
    }
    EXPECT_NEAR(im(1), 0.0f, kSymmetryRel * largest);
    EXPECT_NEAR(im(n / 2 + 1), 0.0f, kSymmetryRel * largest);
  }
}

TEST(COOL, AgreesWithLongDoubleDirectTransformInBothDirections) {
  // Relative RMS error against the long-double sums: single precision with
  // directly evaluated twiddles, measured at most 2.8e-7 up to N = 4096; a
  // wrong sign, scale or twiddle angle gives errors of order 1.
  constexpr double kFftRelRms = 1e-6;
  for (int32_t NN : {1, 3, 7, 10, 12}) {
    for (float sign : {-1.0f, 1.0f}) {
      const int32_t n = 1 << NN;
      const Interleaved x = RandomSignal(n, 99u + static_cast<uint32_t>(NN), false);
      const auto ref = DirectDft(x, sign < 0.0f ? -1 : 1);
      Interleaved y = x;
      COOL(NN, y.data(), sign);
      long double err = 0.0L, norm = 0.0L;
      for (int32_t k = 0; k < n; ++k) {
        const std::complex<long double> got(y[2 * k], y[2 * k + 1]);
        err += std::norm(got - ref[static_cast<size_t>(k)]);
        norm += std::norm(ref[static_cast<size_t>(k)]);
      }
      EXPECT_LT(static_cast<double>(std::sqrt(err / norm)), kFftRelRms)
          << "NN = " << NN << ", SIGNI = " << sign;
    }
  }
}

TEST(COOL, TwiddleTableAndVectorStagesGiveTheBitsOfTheDirectEvaluation) {
  // The fast transform must reproduce the plain one exactly, signed zeros
  // included, at every length the run can ask for, in both directions and
  // at every instruction-set level this processor offers.
  auto twiddles = std::make_unique<CoolTwiddles>();
  std::vector<SimdLevel> levels;
  for (SimdLevel l : {SimdLevel::kPortable, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    if (SimdLevelAvailable(l)) levels.push_back(l);
  }
  for (int32_t NN = 1; NN <= 16; ++NN) {
    for (float sign : {-1.0f, 1.0f}) {
      const int32_t n = 1 << NN;
      Interleaved x = RandomSignal(n, 300u + static_cast<uint32_t>(NN), NN % 2 == 0);
      x[1] = -0.0f;
      Interleaved plain = x;
      COOL(NN, plain.data(), sign);
      for (const SimdLevel level : levels) {
        Interleaved fast = x;
        COOLAtLevel(level, NN, fast.data(), sign, *twiddles);
        for (size_t i = 0; i < x.size(); ++i) {
          ASSERT_EQ(std::bit_cast<uint32_t>(fast[i]), std::bit_cast<uint32_t>(plain[i]))
              << "NN = " << NN << ", SIGNI = " << sign << ", " << LaneCount(level)
              << " lanes, at real " << i;
        }
      }
      Interleaved dispatched = x;
      COOL(NN, dispatched.data(), sign, *twiddles);
      ASSERT_EQ(dispatched, plain) << "NN = " << NN << ", SIGNI = " << sign;
    }
  }
}

// One scratch kept across calls of changing length and direction, as the
// run keeps it, gives the bits of the plain transform each time: twiddles
// left from another length or direction are never reused.
TEST(COOL, AScratchKeptAcrossLengthsAndDirectionsGivesThePlainBits) {
  auto twiddles = std::make_unique<CoolTwiddles>();
  const struct {
    int32_t NN;
    float sign;
  } calls[] = {{10, -1.0f}, {10, 1.0f}, {10, 1.0f}, {12, 1.0f}, {10, 1.0f}, {12, -1.0f}, {3, 1.0f}};
  uint32_t seed = 900;
  for (const auto& c : calls) {
    const Interleaved x = RandomSignal(1 << c.NN, ++seed, false);
    Interleaved plain = x;
    COOL(c.NN, plain.data(), c.sign);
    Interleaved kept = x;
    COOL(c.NN, kept.data(), c.sign, *twiddles);
    ASSERT_EQ(kept, plain) << "NN = " << c.NN << ", SIGNI = " << c.sign;
  }
}

}  // namespace
}  // namespace rvtmatch
