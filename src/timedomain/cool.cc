#include "timedomain/cool.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/kernel_path.h"
#include "common/limits.h"
#include "common/mathfns.h"
#include "timedomain/cool_lanes.h"

namespace rvtmatch {

namespace {

// Bit-reversal reordering of the N complex elements, 1-based as the
// recurrence is usually stated.
void BitReverse(int32_t N, float X[]) {
  auto XR = [&](int32_t k) -> float& { return X[2 * k - 2]; };
  auto XI = [&](int32_t k) -> float& { return X[2 * k - 1]; };
  int32_t J = 1;
  for (int32_t I = 1; I <= N; ++I) {
    if (I < J) {
      std::swap(XR(I), XR(J));
      std::swap(XI(I), XI(J));
    }
    int32_t M = N / 2;
    while (M >= 1 && J > M) {
      J -= M;
      M /= 2;
    }
    J += M;
  }
}

// The same permutation, with the bit-reversed index advanced in one step:
// i + 1 flips the lowest ctz(i + 1) + 1 bits of i, so its reversal flips
// the same number of highest bits; each complex value moves as one 8-byte
// unit.
void BitReverseByFlips(int32_t N, float X[]) {
  const auto n = static_cast<uint32_t>(N);
  uint32_t j = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (i < j) {
      uint64_t a, b;
      std::memcpy(&a, X + 2 * i, sizeof a);
      std::memcpy(&b, X + 2 * j, sizeof b);
      std::memcpy(X + 2 * i, &b, sizeof b);
      std::memcpy(X + 2 * j, &a, sizeof a);
    }
    j ^= n - (n >> (std::countr_zero(i + 1) + 1));
  }
}

// Twiddles of all stages: the last stage's N/2 evaluated, each smaller
// stage's taken from every other entry of the next larger one; stored twice
// per twiddle, (cos, cos) and (−sin, sin), at 2L + 2m for stage L.
void FillTwiddles(int32_t N, float signed_pi, CoolTwiddles& tw) {
  float* WRD = tw.WRD.data();
  float* WIS = tw.WIS.data();
  const int32_t last = N / 2;
  for (int32_t m = 0; m < last; ++m) {
    const float theta = static_cast<float>(m) * signed_pi / static_cast<float>(last);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    WRD[2 * (last + m)] = c;
    WRD[2 * (last + m) + 1] = c;
    WIS[2 * (last + m)] = -s;
    WIS[2 * (last + m) + 1] = s;
  }
  for (int32_t L = last / 2; L >= 1; L /= 2) {
    for (int32_t m = 0; m < L; ++m) {
      for (int32_t part = 0; part < 2; ++part) {
        WRD[2 * (L + m) + part] = WRD[2 * (2 * L + 2 * m) + part];
        WIS[2 * (L + m) + part] = WIS[2 * (2 * L + 2 * m) + part];
      }
    }
  }
}

}  // namespace

void COOL(int32_t NN, float X[], float SIGNI) {
  const int32_t N = int32_t{1} << NN;
  BitReverse(N, X);

  auto XR = [&](int32_t k) -> float& { return X[2 * k - 2]; };
  auto XI = [&](int32_t k) -> float& { return X[2 * k - 1]; };
  const float signed_pi = SIGNI * kPi;
  int32_t L = 1;
  do {
    const int32_t ISTEP = 2 * L;
    for (int32_t M = 1; M <= L; ++M) {
      const float theta = static_cast<float>(M - 1) * signed_pi / static_cast<float>(L);
      const float WR = std::cos(theta);
      const float WI = std::sin(theta);
      for (int32_t I = M; I <= N; I += ISTEP) {
        const int32_t IL = I + L;
        const float TR = WR * XR(IL) - WI * XI(IL);
        const float TI = WR * XI(IL) + WI * XR(IL);
        XR(IL) = XR(I) - TR;
        XI(IL) = XI(I) - TI;
        XR(I) = XR(I) + TR;
        XI(I) = XI(I) + TI;
      }
    }
    L = ISTEP;
  } while (L < N);
}

void COOLAtLevel(SimdLevel level, int32_t NN, float X[], float SIGNI, CoolTwiddles& twiddles) {
  const int32_t N = int32_t{1} << NN;
  BitReverseByFlips(N, X);
  const float signed_pi = SIGNI * kPi;
  if (twiddles.filled_N != N || twiddles.filled_signed_pi != signed_pi) {
    FillTwiddles(N, signed_pi, twiddles);
    twiddles.filled_N = N;
    twiddles.filled_signed_pi = signed_pi;
  }
  RunCoolStages(level, N, twiddles.WRD.data(), twiddles.WIS.data(), X);
}

void COOL(int32_t NN, float X[], float SIGNI, CoolTwiddles& twiddles) {
  if (StraightforwardKernels()) {
    COOL(NN, X, SIGNI);
  } else {
    COOLAtLevel(BestSimdLevel(), NN, X, SIGNI, twiddles);
  }
}

}  // namespace rvtmatch
