#include "timedomain/husid.h"

#include <algorithm>
#include <cmath>

#include "common/limits.h"
#include "common/mathfns.h"

namespace rvtmatch {

namespace {

double SumOfSquares(const float A[], int32_t N) {
  double s = 0.0;
  for (int32_t j = 0; j < N; ++j) s += static_cast<double>(A[j]) * static_cast<double>(A[j]);
  return s;
}

// The time at which the normalised curve reaches `level` (0 < level < 1),
// scanning on from sample `from` (0-based) with the running sum `sum` of the
// samples before it; both are left at the bracketing sample for the next
// level.
double TimeAtLevel(const float A[], int32_t N, float DT, double total, double level, int32_t& from,
                   double& sum) {
  const double goal = level * total;
  for (; from < N; ++from) {
    const double a2 = static_cast<double>(A[from]) * static_cast<double>(A[from]);
    if (sum + a2 >= goal) {
      // H rises from sum at sample from−1 to sum + a2 at sample from.
      const double part = a2 > 0.0 ? (goal - sum) / a2 : 0.0;
      return (static_cast<double>(from) - 1.0 + part) * static_cast<double>(DT);
    }
    sum += a2;
  }
  return static_cast<double>(N - 1) * static_cast<double>(DT);
}

}  // namespace

AriasMeasures AriasOf(const float A[], int32_t N, float DT) {
  AriasMeasures m;
  if (N < 1) return m;
  const double total = SumOfSquares(A, N);
  if (total == 0.0) return m;
  const double g = static_cast<double>(kGravity) / 100.0;  // m/s²
  m.intensity = kPiDouble * g / 2.0 * total * static_cast<double>(DT);
  int32_t from = 0;
  double sum = 0.0;
  m.t05 = std::max(0.0, TimeAtLevel(A, N, DT, total, 0.05, from, sum));
  m.t95 = std::max(m.t05, TimeAtLevel(A, N, DT, total, 0.95, from, sum));
  m.duration = m.t95 - m.t05;
  return m;
}

double TimeAtHusidLevel(const float A[], int32_t N, float DT, double level) {
  if (N < 1) return 0.0;
  const double total = SumOfSquares(A, N);
  if (total == 0.0) return 0.0;
  int32_t from = 0;
  double sum = 0.0;
  return std::max(0.0, TimeAtLevel(A, N, DT, total, level, from, sum));
}

double LargestHusidGap(const float A[], int32_t NA, const float B[], int32_t NB) {
  const double total_a = SumOfSquares(A, std::max(NA, 0));
  const double total_b = SumOfSquares(B, std::max(NB, 0));
  const double scale_a = total_a > 0.0 ? 1.0 / total_a : 0.0;
  const double scale_b = total_b > 0.0 ? 1.0 / total_b : 0.0;
  double sum_a = 0.0, sum_b = 0.0, gap = 0.0;
  const int32_t n = std::max(NA, NB);
  for (int32_t j = 0; j < n; ++j) {
    if (j < NA) sum_a += static_cast<double>(A[j]) * static_cast<double>(A[j]);
    if (j < NB) sum_b += static_cast<double>(B[j]) * static_cast<double>(B[j]);
    gap = std::max(gap, std::fabs(sum_a * scale_a - sum_b * scale_b));
  }
  return gap;
}

}  // namespace rvtmatch
