#include "timedomain/baseline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/limits.h"
#include "common/mathfns.h"

namespace rvtmatch {

namespace {

constexpr int32_t kTerms = BaselineCorrector::kTerms;
constexpr int32_t kUnknowns = kTerms + 2;  // the coefficients and two multipliers

// Trapezoidal integrals from rest in the units of A (no factor): v and d in
// A·s and A·s². Returns the end velocity; d receives the displacements.
double Integrate(const double a[], int32_t N, double h, double d[]) {
  double v = 0.0;
  d[0] = 0.0;
  for (int32_t j = 1; j < N; ++j) {
    const double v_next = v + h * (a[j - 1] + a[j]);
    d[j] = d[j - 1] + h * (v + v_next);
    v = v_next;
  }
  return v;
}

// Gaussian elimination with scaled partial pivoting on the small system
// M·x = r (kUnknowns equations). The system is regular for N ≥ 3: the
// basis displacements are independent polynomials sampled at N points.
void Solve(double M[kUnknowns][kUnknowns], double r[kUnknowns], double x[kUnknowns]) {
  double scale[kUnknowns];
  for (int32_t i = 0; i < kUnknowns; ++i) {
    scale[i] = 0.0;
    for (int32_t j = 0; j < kUnknowns; ++j) scale[i] = std::max(scale[i], std::fabs(M[i][j]));
    if (scale[i] == 0.0) scale[i] = 1.0;
  }
  for (int32_t c = 0; c < kUnknowns; ++c) {
    int32_t pivot = c;
    for (int32_t i = c + 1; i < kUnknowns; ++i) {
      if (std::fabs(M[i][c]) / scale[i] > std::fabs(M[pivot][c]) / scale[pivot]) pivot = i;
    }
    std::swap(M[c], M[pivot]);
    std::swap(r[c], r[pivot]);
    std::swap(scale[c], scale[pivot]);
    if (M[c][c] == 0.0) continue;
    for (int32_t i = c + 1; i < kUnknowns; ++i) {
      const double f = M[i][c] / M[c][c];
      for (int32_t j = c; j < kUnknowns; ++j) M[i][j] -= f * M[c][j];
      r[i] -= f * r[c];
    }
  }
  for (int32_t c = kUnknowns - 1; c >= 0; --c) {
    double s = r[c];
    for (int32_t j = c + 1; j < kUnknowns; ++j) s -= M[c][j] * x[j];
    x[c] = M[c][c] == 0.0 ? 0.0 : s / M[c][c];
  }
}

// 10^p for p ≥ 0, the value std::pow gives, from a table for the powers
// that the samples of a record need.
double PowerOfTen(int32_t p) {
  constexpr int32_t kTable = 64;
  static const auto table = [] {
    std::array<double, kTable> t{};
    for (int32_t i = 0; i < kTable; ++i) t[static_cast<size_t>(i)] = std::pow(10.0, i);
    return t;
  }();
  return p < kTable ? table[static_cast<size_t>(p)] : std::pow(10.0, p);
}

// x rounded to `digits` significant decimal digits (x = 0 stays 0).
double RoundToDigits(double x, int32_t digits) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  const int32_t e = static_cast<int32_t>(std::floor(std::log10(std::fabs(x)))) + 1;
  const int32_t k = digits - e;  // decimal places kept
  const double scale = PowerOfTen(std::abs(k));
  double q = k >= 0 ? std::round(x * scale) / scale : std::round(x / scale) * scale;
  // A value just below a power of ten may round up to it, which the
  // printed field shows the same way.
  return q;
}

}  // namespace

void RoundWithErrorFeedback(float A[], int32_t N, int32_t digits) {
  double e1 = 0.0, e2 = 0.0;  // the errors of the last two samples
  for (int32_t j = 0; j < N; ++j) {
    const double u = static_cast<double>(A[j]) - 2.0 * e1 + e2;
    const auto q = static_cast<float>(RoundToDigits(u, digits));
    e2 = e1;
    e1 = static_cast<double>(q) - u;
    A[j] = q;
  }
}

RestIntegrals IntegrateFromRest(const float A[], int32_t N, float DT, float V[], float D[]) {
  RestIntegrals r;
  if (N <= 0) return r;
  const double h = 0.5 * static_cast<double>(DT) * static_cast<double>(kGravity);
  const double hd = 0.5 * static_cast<double>(DT);
  double v = 0.0, d = 0.0;
  if (V != nullptr) V[0] = 0.0f;
  if (D != nullptr) D[0] = 0.0f;
  for (int32_t j = 1; j < N; ++j) {
    const double v_next = v + h * (static_cast<double>(A[j - 1]) + static_cast<double>(A[j]));
    d += hd * (v + v_next);
    v = v_next;
    r.peak_velocity = std::max(r.peak_velocity, std::fabs(v));
    r.peak_displacement = std::max(r.peak_displacement, std::fabs(d));
    if (V != nullptr) V[j] = static_cast<float>(v);
    if (D != nullptr) D[j] = static_cast<float>(d);
  }
  r.end_velocity = v;
  r.end_displacement = d;
  return r;
}

// The basis accelerations are the Legendre polynomials P0..P4 of
// x = 2·(j−1)/(N−1) − 1 (well conditioned over the record); their
// displacements from rest and end velocities are kept with the Gram matrix.
void BaselineCorrector::Prepare(int32_t N, float DT) {
  n_ = N;
  dt_ = DT;
  const auto n = static_cast<size_t>(N);
  basis_.assign(static_cast<size_t>(kTerms) * n, 0.0);
  disp_.assign(static_cast<size_t>(kTerms) * n, 0.0);
  for (int32_t j = 0; j < N; ++j) {
    const double x = 2.0 * static_cast<double>(j) / static_cast<double>(N - 1) - 1.0;
    double p_prev = 1.0, p = x;
    basis_[static_cast<size_t>(j)] = 1.0;
    basis_[n + static_cast<size_t>(j)] = x;
    for (int32_t k = 2; k < kTerms; ++k) {
      const double p_next = ((2.0 * k - 1.0) * x * p - (k - 1.0) * p_prev) / k;
      basis_[static_cast<size_t>(k) * n + static_cast<size_t>(j)] = p_next;
      p_prev = p;
      p = p_next;
    }
  }
  const double h = 0.5 * static_cast<double>(DT);
  for (int32_t k = 0; k < kTerms; ++k) {
    const size_t row = static_cast<size_t>(k) * n;
    end_v_[k] = Integrate(&basis_[row], N, h, &disp_[row]);
  }
  // The Gram matrix is symmetric (dk·dm and dm·dk are the same products):
  // each row's sums from the diagonal on, side by side in one pass.
  for (int32_t k = 0; k < kTerms; ++k) {
    const double* dk = &disp_[static_cast<size_t>(k) * n];
    double s[kTerms] = {};
    for (size_t j = 0; j < n; ++j) {
      for (int32_t m = k; m < kTerms; ++m) s[m] += dk[j] * disp_[static_cast<size_t>(m) * n + j];
    }
    for (int32_t m = k; m < kTerms; ++m) gram_[k][m] = gram_[m][k] = s[m];
  }
}

namespace {

// r[k] = Σ_j disp[k][j]·d[j], the kTerms sums side by side in one pass, each
// in the order of the samples.
void ProjectOnBasis(const double* disp, const double* d, size_t n, double r[kTerms]) {
  double s[kTerms] = {};
  for (size_t j = 0; j < n; ++j) {
    for (int32_t k = 0; k < kTerms; ++k) s[k] += disp[static_cast<size_t>(k) * n + j] * d[j];
  }
  for (int32_t k = 0; k < kTerms; ++k) r[k] = s[k];
}

// A(j) = a(j) − Σ_k b[k]·basis[k][j]; returns the largest |correction|.
// The corrections go to c first so that the loop over samples runs on
// vectors; the largest is taken over four running maxima (a maximum does
// not depend on the order).
double SubtractCorrection(const double* basis, const double b[kTerms], const double* a, size_t n,
                          float A[], double c[]) {
  for (size_t j = 0; j < n; ++j) {
    double cj = 0.0;
    for (int32_t k = 0; k < kTerms; ++k) cj += b[k] * basis[static_cast<size_t>(k) * n + j];
    c[j] = cj;
    A[j] = static_cast<float>(a[j] - cj);
  }
  double m[4] = {};
  size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    for (size_t l = 0; l < 4; ++l) m[l] = std::max(m[l], std::fabs(c[j + l]));
  }
  for (; j < n; ++j) m[0] = std::max(m[0], std::fabs(c[j]));
  return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

}  // namespace

BaselineResult BaselineCorrector::Correct(float A[], int32_t N, float DT) {
  BaselineResult result;
  if (N < 3) return result;
  if (N != n_ || DT != dt_) Prepare(N, DT);
  const auto n = static_cast<size_t>(N);

  // 1. The record's displacement from rest (A·s²) and its end values.
  a_.assign(A, A + N);
  d_.resize(n);
  const double h = 0.5 * static_cast<double>(DT);
  const double end_v = Integrate(a_.data(), N, h, d_.data());
  const double end_d = d_[n - 1];
  result.end_velocity = end_v * static_cast<double>(kGravity);
  result.end_displacement = end_d * static_cast<double>(kGravity);

  // 2. Least squares of the displacement on the basis displacements, with
  //    the end displacement and end velocity matched exactly (Lagrange
  //    multipliers in the last two unknowns).
  double M[kUnknowns][kUnknowns] = {};
  double r[kUnknowns] = {};
  ProjectOnBasis(disp_.data(), d_.data(), n, r);
  for (int32_t k = 0; k < kTerms; ++k) {
    const double* dk = &disp_[static_cast<size_t>(k) * n];
    for (int32_t m = 0; m < kTerms; ++m) M[k][m] = gram_[k][m];
    M[k][kTerms] = M[kTerms][k] = dk[n - 1];
    M[k][kTerms + 1] = M[kTerms + 1][k] = end_v_[k];
  }
  r[kTerms] = end_d;
  r[kTerms + 1] = end_v;
  double b[kUnknowns] = {};
  Solve(M, r, b);

  // 3. The corrected record (the displacement's room holds the corrections).
  result.largest_change = SubtractCorrection(basis_.data(), b, a_.data(), n, A, d_.data());
  return result;
}

}  // namespace rvtmatch
