#include "timedomain/time.h"

#include <cmath>
#include <complex>

#include "common/kernel_path.h"
#include "common/mathfns.h"
#include "common/two_part.h"
#include "timedomain/bworth.h"
#include "timedomain/complexops.h"
#include "timedomain/cool.h"

namespace rvtmatch {

namespace {

// Steps 1-5 of the phase mode: demean, taper both ends, zero fill.
void PrepareSeed(TMDATA& tm, const PIDATA& pi) {
  auto ACC = [&](int32_t i) -> float& { return tm.ACC[static_cast<size_t>(i - 1)]; };
  const int32_t NPIA = tm.NPIA;

  double sum = 0.0;
  for (int32_t i = 1; i <= NPIA; ++i) sum += static_cast<double>(ACC(i));
  const float mean = static_cast<float>(sum / static_cast<double>(NPIA));
  for (int32_t i = 1; i <= NPIA; ++i) ACC(i) = ACC(i) - mean;

  const auto M = static_cast<int32_t>(std::lround(0.05f * static_cast<float>(NPIA)));
  if (M > 0) {
    const float pi_over_m = pi.PI / static_cast<float>(M);
    auto weight = [&](int32_t i) {
      return 0.5f - 0.5f * std::cos(static_cast<float>(i) * pi_over_m);
    };
    for (int32_t i = 1; i <= M; ++i) ACC(i) = ACC(i) * weight(i);
    for (int32_t i = NPIA - M + 1; i <= NPIA; ++i) ACC(i) = ACC(i) * weight(i);
  }
  for (int32_t i = NPIA + 1; i <= tm.NPT; ++i) ACC(i) = 0.0f;
}

void Transform(int32_t NN, float SIGNI, TimeWork& work) {
  COOL(NN, work.X.data(), SIGNI, work.twiddles);
}

void TakePhase(TMDATA& tm, const PIDATA& pi, float PHCOS[], float PHSIN[], TimeWork& work) {
  PrepareSeed(tm, pi);
  float* X = work.X.data();
  for (int32_t i = 0; i < tm.NPT; ++i) {
    X[2 * i] = tm.ACC[static_cast<size_t>(i)];
    X[2 * i + 1] = 0.0f;
  }
  Transform(tm.NP2, -1.0f, work);
  for (int32_t i = 1; i <= tm.NF; ++i) {
    const float re = X[2 * i - 2];
    const float im = X[2 * i - 1];
    const float R = std::sqrt(re * re + im * im);
    if (R == 0.0f) {
      PHCOS[i - 1] = 1.0f;
      PHSIN[i - 1] = 0.0f;
    } else {
      PHCOS[i - 1] = re / R;
      PHSIN[i - 1] = im / R;
    }
  }
}

// The integration factor G: the synthesis divides by G to integrate K times.
// K = 1: i·ω, so that the velocity is the time integral of the acceleration
// (with the forward transform's exponent sign −1). K = 2: (−i·ω)², that is
// −ω², formed by the same complex product as always, so that the
// displacement keeps every digit (the sign of ω does not matter there).
std::complex<float> IntegrationFactor(int32_t K, float omega) {
  if (K == 1) return {0.0f, omega};
  std::complex<float> G(1.0f, 0.0f);
  for (int32_t j = 0; j < K; ++j) G = ComplexProduct(G, std::complex<float>(0.0f, -omega));
  return G;
}

// Steps 1-3 of the synthesis for the bins first..last: each bin and its
// mirror image, which no other bin touches. The filter response is the
// pair's set-up form, or on the straightforward kernel path the plain
// FilterPairResponse that it must equal.
void BuildBins(int32_t K, float FC1, int32_t NF1, float FC2, int32_t NF2, const FilterPair& filters,
               const TMDATA& tm, const PIDATA& pi, const float PHCOS[], const float PHSIN[],
               TimeWork& work, int32_t first, int32_t last) {
  auto XR = [&](int32_t k) -> float& { return work.X[static_cast<size_t>(2 * k - 2)]; };
  auto XI = [&](int32_t k) -> float& { return work.X[static_cast<size_t>(2 * k - 1)]; };
  const float length = static_cast<float>(tm.NPT) * tm.DT;
  const bool plain = StraightforwardKernels();
  for (int32_t i = first; i <= last; ++i) {
    const float f = tm.FBIN[static_cast<size_t>(i - 2)];
    const float A = tm.AMOD[static_cast<size_t>(i - 2)];
    std::complex<float> X(A * PHCOS[i - 1], A * PHSIN[i - 1]);
    std::complex<float> H;
    if (plain) {
      FilterPairResponse(f, FC1, NF1, FC2, NF2, H);
    } else {
      filters.Response(f, H);
    }
    X = ComplexProduct(X, H);
    const std::complex<float> G = IntegrationFactor(K, pi.TWOPI * f);
    X = ComplexQuotient(X, std::complex<float>(length * G.real(), length * G.imag()));
    XR(i) = X.real();
    XI(i) = X.imag();
    XR(tm.NPT + 2 - i) = X.real();
    XI(tm.NPT + 2 - i) = -X.imag();
  }
}

// Steps 1-3 of the synthesis: the conjugate-symmetric spectrum in work, a
// large spectrum's bins laid out in two halves on two cores.
void BuildSpectrum(int32_t K, float FC1, int32_t NF1, float FC2, int32_t NF2, const TMDATA& tm,
                   const PIDATA& pi, const float PHCOS[], const float PHSIN[], TimeWork& work) {
  work.X[0] = 0.0f;
  work.X[1] = 0.0f;
  const FilterPair filters(FC1, NF1, FC2, NF2);
  RunHalvesIfLarge(2, tm.NF + 1, [&](int32_t first, int32_t end) {
    BuildBins(K, FC1, NF1, FC2, NF2, filters, tm, pi, PHCOS, PHSIN, work, first, end - 1);
  });
  work.X[static_cast<size_t>(2 * tm.NF - 1)] = 0.0f;  // XI(NF)
}

}  // namespace

// The scan keeps eight running peaks, one for every eighth sample, and
// takes the largest of them at the end: the same value as one running peak,
// since every candidate is a non-negative |A| (a NaN never passes the test,
// and +0 is the only zero), but eight short chains instead of one long one.
float PeakAbsolute(const float A[], int32_t N) {
  constexpr int32_t kChains = 8;
  float peak[kChains] = {};
  int32_t j = 0;
  for (; j + kChains <= N; j += kChains) {
    for (int32_t c = 0; c < kChains; ++c) {
      const float a = std::fabs(A[j + c]);
      if (a >= peak[c]) peak[c] = a;
    }
  }
  for (; j < N; ++j) {
    const float a = std::fabs(A[j]);
    if (a >= peak[0]) peak[0] = a;
  }
  float largest = 0.0f;
  for (const float p : peak) {
    if (p >= largest) largest = p;
  }
  return largest;
}

void TIME(int32_t K, float FC1, int32_t NF1, float FC2, int32_t NF2, TMDATA& tm, const PIDATA& pi,
          float PHCOS[], float PHSIN[], float THOUT[], float& PEAK, TimeWork& work) {
  if (K < 0) {
    TakePhase(tm, pi, PHCOS, PHSIN, work);
    return;
  }
  BuildSpectrum(K, FC1, NF1, FC2, NF2, tm, pi, PHCOS, PHSIN, work);
  Transform(tm.NP2, 1.0f, work);
  for (int32_t j = 0; j < tm.NPT; ++j) THOUT[j] = work.X[static_cast<size_t>(2 * j)];
  PEAK = PeakAbsolute(THOUT, tm.NPT);
}

void SetBinFrequencies(float F1, float DF, TMDATA& tm) {
  for (int32_t k = 1; k <= tm.NF; ++k) {
    tm.FBIN[static_cast<size_t>(k - 1)] = static_cast<float>(
        static_cast<double>(k - 1) * static_cast<double>(DF) + static_cast<double>(F1));
  }
}

}  // namespace rvtmatch
