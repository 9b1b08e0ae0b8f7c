// BWORTH: complex response of an analog Butterworth filter at one frequency.
//
//   H = 1 / ((s − p1)(s − p2)···(s − pNP)),   NP = |N|,  x = |F / FC|,
//   s = i·x (low-pass, N > 0) or 1/(i·x) = (0, −1/x) (high-pass, N < 0),
//   pk = (cos θk, sin θk),  θk = ((2k − 1)/(2·NP) + 0.5)·π,  π = 3.1415927.
//
// |H| = 1/sqrt(1 + x^(2·NP)) low-pass, 1/sqrt(1 + x^(−2·NP)) high-pass; the
// phase is that of the causal filter. F and FC in Hz; only |F/FC| matters.
// N = 0 or F = 0 gives exactly (1, 0). The poles are recomputed on every call
// (no table, so any order works; the deck is expected to keep |N| ≤ 20).
// BWORTH never inverts: callers that pass a negative corner apply 1/H
// themselves (FilterPairResponse below does).
//
// Precision. Poles, s and the product Q are single precision and 1/Q is
// Smith's range-reduced quotient (complexops.h). Every factor has
// |s − pk| ≤ |s| + 1, so |Q| ≤ (|s| + 1)^NP (|s| = x low-pass, 1/x
// high-pass). When that bound exceeds 1e30 (evaluated in double) Q might
// leave the single-precision range (3.4e38): the same single-precision poles
// and s are then widened and Q and 1/Q evaluated in double, the result
// rounded once to single (it may be subnormal or 0). Below the bound the
// single-precision evaluation is exactly the formula above. An infinite |s|
// (FC = 0 low-pass, or FC infinite high-pass) gives H = (0, 0), the limit of
// the response.
//
// ButterworthFilter and FilterPair evaluate the same responses at many
// frequencies: the poles, which depend only on the order, are formed once
// (for orders up to kMaxFilterOrder; beyond, per frequency as before) and
// the rest is BWORTH's arithmetic, which is in fact carried out by them, so
// the results are BWORTH's bit for bit. The power in the range test is
// skipped where its outcome is plain (see bworth.cc).
#pragma once

#include <array>
#include <complex>
#include <cstdint>

#include "common/limits.h"

namespace rvtmatch {

void BWORTH(float F, float FC, int32_t N, std::complex<float>& H);

class ButterworthFilter {
 public:
  ButterworthFilter(float FC, int32_t N);
  // H = BWORTH(F, FC, N).
  void Response(float F, std::complex<float>& H) const;
  // Pole k = (cos θk, sin θk), k = 1..NP.
  std::complex<float> Pole(int32_t k) const;

 private:
  std::complex<float> PoleOf(int32_t k) const;

  float FC_;
  int32_t N_, NP_;
  float two_np_;  // 2·NP
  std::array<std::complex<float>, kMaxFilterOrder> poles_{};
};

class FilterPair {
 public:
  FilterPair(float FC1, int32_t NF1, float FC2, int32_t NF2);
  // H = FilterPairResponse(F, FC1, NF1, FC2, NF2).
  void Response(float F, std::complex<float>& H) const;

 private:
  ButterworthFilter first_, second_;
  bool invert_first_, invert_second_;
};

// The pair of output filters at frequency F: H1·H2 with Hj = BWORTH(F, FCj,
// NFj), replaced by 1/Hj when FCj < 0 (an inverse filter). Both orders 0 give
// exactly (1, 0).
void FilterPairResponse(float F, float FC1, int32_t NF1, float FC2, int32_t NF2,
                        std::complex<float>& H);

}  // namespace rvtmatch
