#include "timedomain/cool.h"

#include <cmath>
#include <utility>

#include "common/limits.h"
#include "common/mathfns.h"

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

}  // namespace rvtmatch
