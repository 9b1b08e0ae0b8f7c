#include "timedomain/wavelet_match.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

#include "common/kernel_path.h"
#include "common/limits.h"
#include "common/mathfns.h"
#include "common/simd.h"
#include "common/two_part.h"
#include "model/interp.h"
#include "oscillator/float_lanes.h"
#include "oscillator/setup.h"
#include "timedomain/least_squares_kernels.h"
#include "timedomain/sensitivity_kernels.h"

namespace rvtmatch {

namespace {

// Step 1 for every adjusted oscillator: the peak tracking of the
// oscillator engine, SPECT's recurrence in vector lanes on both cores (the
// plain loop on the straightforward kernel path; every level gives the same
// bits).
void TrackPeaks(const float A[], int32_t N, WaveletWork& work, std::vector<WaveletPeak>& peaks) {
  FloatOscillatorPeaks(PeakKind::kTracked, A, N - 1, work.setups, peaks);
}

// The unit response's start (step 3): the displacement at samples 0 and 1
// (the ramp up and down), the state at sample 1, and the matrix of a sample
// interval of free vibration, from which the response goes on.
struct FreeVibration {
  double K0 = 0.0, K1 = 0.0;  // the displacement at samples 0 and 1
  double x = 0.0, v = 0.0;    // the state at sample 1
  double xx = 1.0, vx = 0.0, xv = 0.0, vv = 1.0;

  // The state one sample on: four products.
  void Step() {
    const double next = xx * x + xv * v;
    v = vx * x + vv * v;
    x = next;
  }
};

FreeVibration FreeVibrationOf(float DT, float T, double W, double D) {
  const int32_t NSUB = SubStepsOf(DT, T, kMaxSubSteps);
  const double h = static_cast<double>(DT) / static_cast<double>(NSUB);
  const auto k = RecurrenceConstantsOf(W, D, std::sqrt(1.0 - D * D), h);
  auto interval = [&](double a_prev, double a_here, double& x, double& v) {
    const double da = (a_here - a_prev) / static_cast<double>(NSUB);
    const SegmentTerms<double> t = SegmentTermsOf(k, da);
    double a0 = a_prev;
    for (int32_t j = 0; j < NSUB; ++j) {
      AdvanceOscillator(k, t, a0, x, v);
      a0 += da;
    }
  };
  FreeVibration f;
  interval(0.0, 1.0, f.x, f.v);
  f.K0 = f.x;
  interval(1.0, 0.0, f.x, f.v);
  f.K1 = f.x;
  interval(0.0, 0.0, f.xx, f.vx);
  interval(0.0, 0.0, f.xv, f.vv);
  return f;
}

// Step 3: the displacement of the oscillator, sample by sample, under a unit
// acceleration at sample 0 (zero at every other sample), in double with the
// same steps: the response at sample m to a record a is Σ a(n)·K(m − n).
// After the ramp up (m = 0) and down (m = 1) the oscillator vibrates freely,
// and a sample interval of free vibration is a fixed linear map of (x, ẋ):
// its matrix, the NSUB steps applied to (1, 0) and to (0, 1), carries the
// response on with four products a sample instead of NSUB steps.
void UnitResponse(int32_t L, float DT, float T, double W, double D, std::vector<double>& K) {
  FreeVibration f = FreeVibrationOf(DT, T, W, D);
  K.assign(static_cast<size_t>(L), 0.0);
  if (L > 0) K[0] = f.K0;
  if (L > 1) K[1] = f.K1;
  for (int32_t m = 2; m < L; ++m) {
    f.Step();
    K[static_cast<size_t>(m)] = f.x;
  }
}

// The unit responses of up to kTogether oscillators at once, each as
// UnitResponse forms it (the same steps, the same bits), rounded to single
// into out[k] (lengths L[k]): the recurrences of different oscillators do
// not wait for each other, so the processor runs them side by side.
inline constexpr int32_t kTogether = 4;

void UnitResponsesTogether(int32_t count, const int32_t L[], const FreeVibration start[],
                           std::vector<float>* out[]) {
  FreeVibration f[kTogether];
  int32_t shortest = INT32_MAX;
  for (int32_t k = 0; k < count; ++k) {
    f[k] = start[k];
    std::vector<float>& K = *out[k];
    K.assign(static_cast<size_t>(L[k]), 0.0f);
    if (L[k] > 0) K[0] = static_cast<float>(f[k].K0);
    if (L[k] > 1) K[1] = static_cast<float>(f[k].K1);
    shortest = std::min(shortest, L[k]);
  }
  int32_t m = 2;
  if (count == kTogether) {
    for (; m < shortest; ++m) {
#pragma GCC unroll 4
      for (int32_t k = 0; k < kTogether; ++k) {
        f[k].Step();
        (*out[k])[static_cast<size_t>(m)] = static_cast<float>(f[k].x);
      }
    }
  }
  for (int32_t k = 0; k < count; ++k) {
    FreeVibration g = f[k];
    for (int32_t n = m; n < L[k]; ++n) {
      g.Step();
      (*out[k])[static_cast<size_t>(n)] = static_cast<float>(g.x);
    }
  }
}

// The tapered cosine's sum is about e^(−(ωd·γ/2)²) of its amplitude (4e-4
// at 0.5 Hz): alone it would leave the record a velocity, and a
// displacement growing to the end of the record. Subtracting α·g + β·τ·g
// (g the taper) with Σ w = 0 and Σ τ·w = 0 leaves neither, to the rounding,
// and changes the shape by that small fraction.
void RemoveNetMotion(const std::vector<double>& g, double tau0, double DT, std::vector<double>& w) {
  double s_g = 0.0, s_tg = 0.0, s_ttg = 0.0, s_w = 0.0, s_tw = 0.0;
  for (size_t k = 0; k < w.size(); ++k) {
    const double tau = tau0 + static_cast<double>(k) * DT;
    s_g += g[k];
    s_tg += tau * g[k];
    s_ttg += tau * tau * g[k];
    s_w += w[k];
    s_tw += tau * w[k];
  }
  const double det = s_g * s_ttg - s_tg * s_tg;
  if (!(det > 0.0)) return;
  const double alpha = (s_w * s_ttg - s_tw * s_tg) / det;
  const double beta = (s_g * s_tw - s_tg * s_w) / det;
  for (size_t k = 0; k < w.size(); ++k) {
    const double tau = tau0 + static_cast<double>(k) * DT;
    w[k] -= (alpha + beta * tau) * g[k];
  }
}

// Step 2: the tapered cosine of oscillator (ω, ξ) relative to its peak
// sample, cut where its taper falls below 1e-7: sample m + k of a peak at m
// lies τ = k·DT + Δt from the wavelet's centre; γ = width·f^−0.93 s.
void MakeWaveletShape(double W, double D, double DT, double width, WaveletShape& out) {
  const double WD = W * std::sqrt(1.0 - D * D);
  const double shift = std::atan2(std::sqrt(1.0 - D * D), D) / WD;
  const double gamma = width * std::pow(W / kTwoPiDouble, -0.93);
  const auto first = static_cast<int32_t>(std::floor((-shift - 4.0 * gamma) / DT));
  const auto last = static_cast<int32_t>(std::ceil((-shift + 4.0 * gamma) / DT));
  out.first = first;
  out.w.assign(static_cast<size_t>(last - first + 1), 0.0);
  // From one sample to the next the cosine turns by the phasor e^(i·ωd·DT)
  // and the taper grows by a factor q that itself changes by e^(−2·DT²/γ²):
  // products instead of a cosine and an exponential at each of the up to
  // 20000 samples (the rounding grows by one unit in 1e16 a sample).
  const double tau0 = static_cast<double>(first) * DT + shift;
  std::complex<double> phasor = std::polar(1.0, WD * tau0);
  const std::complex<double> turn = std::polar(1.0, WD * DT);
  double taper = std::exp(-(tau0 / gamma) * (tau0 / gamma));
  double grow = std::exp(-(2.0 * tau0 * DT + DT * DT) / (gamma * gamma));
  const double change = std::exp(-2.0 * DT * DT / (gamma * gamma));
  std::vector<double> g(out.w.size());
  for (size_t k = 0; k < out.w.size(); ++k) {
    g[k] = taper;
    out.w[k] = phasor.real() * taper;
    phasor *= turn;
    taper *= grow;
    grow *= change;
  }
  RemoveNetMotion(g, tau0, DT, out.w);
}

// The samples [from, to] of the record (0-based) that the wavelet of shape
// w placed for a peak at sample `at` covers; from > to when none.
void PlacedSpan(const WaveletShape& w, int32_t at, int32_t N, int32_t& from, int32_t& to) {
  from = std::max(0, at + w.first);
  to = std::min(N - 1, at + w.first + static_cast<int32_t>(w.w.size()) - 1);
}

// The level of the least-squares loops: the widest available, or the base
// instruction set's on the straightforward kernel path (the same bits).
SimdLevel LeastSquaresLevel() {
  return StraightforwardKernels() ? SimdLevel::kPortable : BestSimdLevel();
}

// Solves the M×M system C·b = rhs (row-major, both overwritten) by Gaussian
// elimination with partial pivoting; false when C is singular.
bool Solve(int32_t M, std::vector<double>& C, std::vector<double>& rhs, std::vector<double>& b) {
  auto c = [&](int32_t i, int32_t j) -> double& { return C[static_cast<size_t>(i * M + j)]; };
  const SimdLevel level = LeastSquaresLevel();
  for (int32_t p = 0; p < M; ++p) {
    int32_t best = p;
    for (int32_t i = p + 1; i < M; ++i) {
      if (std::fabs(c(i, p)) > std::fabs(c(best, p))) best = i;
    }
    if (c(best, p) == 0.0) return false;
    if (best != p) {
      for (int32_t j = 0; j < M; ++j) std::swap(c(p, j), c(best, j));
      std::swap(rhs[static_cast<size_t>(p)], rhs[static_cast<size_t>(best)]);
    }
    for (int32_t i = p + 1; i < M; ++i) {
      const double f = c(i, p) / c(p, p);
      if (f == 0.0) continue;
      SubtractMultiple(level, f, &c(p, p), &c(i, p), M - p);
      rhs[static_cast<size_t>(i)] -= f * rhs[static_cast<size_t>(p)];
    }
  }
  b.assign(static_cast<size_t>(M), 0.0);
  for (int32_t i = M - 1; i >= 0; --i) {
    double s = rhs[static_cast<size_t>(i)];
    for (int32_t j = i + 1; j < M; ++j) s -= c(i, j) * b[static_cast<size_t>(j)];
    b[static_cast<size_t>(i)] = s / c(i, i);
  }
  return true;
}

// The sample that halves the wavelets' coverage of the record: the samples
// before it and those from it on hold about as many wavelet samples.
int32_t CoverageMiddle(const WaveletWork& work, int32_t N) {
  auto covered_before = [&](int32_t m) {
    int64_t c = 0;
    for (size_t j = 0; j < work.shapes.size(); ++j) {
      int32_t from = 0, to = -1;
      PlacedSpan(work.shapes[j], work.wavelet_at[j], N, from, to);
      c += std::max(0, std::min(to + 1, m) - from);
    }
    return c;
  };
  const int64_t half = covered_before(N) / 2;
  int32_t lo = 0, hi = N;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (covered_before(mid) < half) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Step 4: A(n) += Σ b(j)·w_j(n), summed in double and rounded once; the
// samples cut in two at CoverageMiddle, one part to each core.
void AddWavelets(const WaveletWork& work, const std::vector<double>& b, float A[], int32_t N,
                 std::vector<double>& sum) {
  sum.assign(static_cast<size_t>(N), 0.0);
  auto add = [&](int32_t first, int32_t last) {
    for (size_t j = 0; j < work.shapes.size(); ++j) {
      const WaveletShape& shape = work.shapes[j];
      const int32_t at = work.wavelet_at[j];
      int32_t from = 0, to = -1;
      PlacedSpan(shape, at, N, from, to);
      from = std::max(from, first);
      to = std::min(to, last - 1);
      for (int32_t n = from; n <= to; ++n) {
        sum[static_cast<size_t>(n)] += b[j] * shape.w[static_cast<size_t>(n - at - shape.first)];
      }
    }
    for (int32_t n = first; n < last; ++n) {
      A[n] = static_cast<float>(static_cast<double>(A[n]) + sum[static_cast<size_t>(n)]);
    }
  };
  if (N < kMinItemsForTwoParts) {
    add(0, N);
  } else {
    RunHalves(0, CoverageMiddle(work, N), N, add);
  }
}

// How far ln(peak/target) = e lies outside the oscillator's tolerance
// [low, high] (0 inside it); a tolerance of [0, 0] leaves e itself.
double Outside(const WaveletWork& work, size_t i, double e) {
  const double low = work.tolerance_low[i], high = work.tolerance_high[i];
  return e < low ? e - low : e > high ? e - high : 0.0;
}

// Step 1 for every adjusted oscillator: the peaks of A, and the sum of the
// squared distances of ln(peak/target) outside each tolerance (infinite when
// a peak is zero), the worst |ln(peak/target)| in `worst`.
double Misfit(WaveletWork& work, const float A[], int32_t N, std::vector<WaveletPeak>& peaks,
              double& worst) {
  TrackPeaks(A, N, work, peaks);
  double sum = 0.0;
  worst = 0.0;
  for (size_t i = 0; i < work.period.size(); ++i) {
    const double x = std::fabs(static_cast<double>(peaks[i].x));
    if (x == 0.0) return worst = HUGE_VAL;
    const double e = std::log(x / work.target[i]);
    const double d = Outside(work, i, e);
    const double w = d < 0.0 && work.tolerance_high[i] != 0.0 ? kBelowWeight : 1.0;
    sum += w * w * d * d;
    worst = std::max(worst, std::fabs(work.tolerance_high[i] == 0.0 ? e : d));
  }
  return sum;
}

// Step 2: the wavelet of each oscillator placed at its peak sample, or left
// where it was while the peak stays within kWaveletSlack of a period of it
// (the wavelet still drives that peak nearly in phase, and its column of C
// stays valid); wavelet_new marks those placed anew.
void PlaceWavelets(const std::vector<WaveletPeak>& peaks, float DT, WaveletWork& work) {
  for (size_t j = 0; j < work.carrier.size(); ++j) {
    const auto i = static_cast<size_t>(work.carrier[j]);
    const double slack = kWaveletSlack * static_cast<double>(work.period[i] / DT);
    const int32_t at = work.wavelet_at[j];
    work.wavelet_new[j] = at < 0 || std::abs(at - peaks[i].at) > slack;
    if (work.wavelet_new[j]) work.wavelet_at[j] = peaks[i].at;
  }
}

// The lags over which a row of C sums oscillator (ω, ξ)'s unit response:
// until it has decayed below e^−9 (1.2e-4 of its first swing: 9/(2πξ)
// cycles, 29 at 5 % damping), at most the record.
int32_t KernelLength(double W, double D, double dt, int32_t N) {
  if (!(D > 0.0)) return N;
  return static_cast<int32_t>(std::min(9.0 / (D * W * dt) + 2.0, static_cast<double>(N)));
}

// Σ w(n)·K(m − n), n = from..to, in double, for a unit response formed for
// the row alone (not kept), in four running sums so that the additions do
// not wait for each other (C guides the step; the order of its sums does
// not matter). Kept unit responses go to WaveletResponseAt.
double ResponseAt(const double w[], const double kernel[], int32_t from, int32_t to, int32_t m) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int32_t n = from;
  for (; n + 3 <= to; n += 4) {
#pragma GCC unroll 4
    for (int32_t l = 0; l < 4; ++l) s[l] += w[n + l] * kernel[m - n - l];
  }
  for (; n <= to; ++n) s[0] += w[n] * kernel[m - n];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Oscillator i at sample m under each wavelet j, over the lags of
// KernelLength, scaled by 1/Q into row[j]: every entry, or (`all` false)
// only those whose wavelet is new.
void FillRow(double D, size_t I, int32_t m, int32_t N, float DT, bool all,
             std::vector<double>& scratch, const WaveletWork& work, double row[]) {
  const auto M = static_cast<int32_t>(work.carrier.size());
  const double W = static_cast<double>(work.omega[I]);
  const int32_t L = std::min(m + 1, KernelLength(W, D, static_cast<double>(DT), N));
  const std::vector<float>& kept = work.kernel[I];
  const bool own = kept.size() < static_cast<size_t>(L);
  const SimdLevel level = LeastSquaresLevel();
  if (own) UnitResponse(L, DT, work.period[I], W, D, scratch);
  for (int32_t j = 0; j < M; ++j) {
    if (!all && !work.wavelet_new[static_cast<size_t>(j)]) continue;
    const WaveletShape& shape = work.shapes[static_cast<size_t>(j)];
    const int32_t at = work.wavelet_at[static_cast<size_t>(j)];
    int32_t from = 0, to = -1;
    PlacedSpan(shape, at, N, from, to);
    from = std::max(from, m - L + 1);
    to = std::min(to, m);
    const double* w = shape.w.data() - (at + shape.first);
    const double s = own ? ResponseAt(w, scratch.data(), from, to, m)
                         : WaveletResponseAt(level, w, kept.data(), from, to, m);
    row[j] = s / work.target[I];
  }
}

// Row i of C: oscillator i at its peak sample m under each wavelet j; only
// the entries whose wavelet is new when the row's sample has not moved.
void SensitivityRow(double D, int32_t i, int32_t m, int32_t N, float DT,
                    std::vector<double>& scratch, WaveletWork& work) {
  const auto M = static_cast<int32_t>(work.carrier.size());
  const auto I = static_cast<size_t>(i);
  // A row whose peak has moved by less than kWaveletSlack of a period keeps
  // the sample it was formed for: the response there still guides the step
  // (the exact peaks judge it), and its entries stay valid.
  const double slack = kWaveletSlack * static_cast<double>(work.period[I] / DT);
  const bool moved = work.row_at[I] < 0 || std::abs(work.row_at[I] - m) > slack;
  if (!moved) m = work.row_at[I];
  bool any = moved;
  for (int32_t j = 0; j < M && !any; ++j) any = work.wavelet_new[static_cast<size_t>(j)] != 0;
  if (!any) return;
  FillRow(D, I, m, N, DT, moved, scratch, work, work.C.data() + I * static_cast<size_t>(M));
  work.row_at[I] = m;
}

// The unit responses of all oscillators as far as `reach` samples, when
// they fit in kKernelSamples, else none is kept; and the wavelet shapes.
// Both alternately to the two cores: their lengths grow with the period.
void KeepShapesAndUnitResponses(double D, int32_t N, int32_t reach, float DT, WaveletWork& work) {
  const auto M = static_cast<int32_t>(work.period.size());
  const double dt = static_cast<double>(DT);
  auto length = [&](int32_t i) {
    return std::min(
        reach, KernelLength(static_cast<double>(work.omega[static_cast<size_t>(i)]), D, dt, N));
  };
  int64_t total = 0;
  for (int32_t i = 0; i < M; ++i) total += length(i);
  work.kernel.assign(static_cast<size_t>(M), {});
  const bool keep = total <= kKernelSamples;
  const size_t J = work.carrier.size();
  work.shapes.resize(J);
  RunHalves(0, 1, 2, [&](int32_t part, int32_t) {
    for (auto j = static_cast<size_t>(part); j < J; j += 2) {
      const auto i = static_cast<size_t>(work.carrier[j]);
      MakeWaveletShape(static_cast<double>(work.omega[i]), D, dt, work.width, work.shapes[j]);
    }
    if (!keep) return;
    for (int32_t i = part; i < M; i += 2 * kTogether) {
      int32_t L[kTogether];
      FreeVibration start[kTogether];
      std::vector<float>* out[kTogether];
      int32_t count = 0;
      for (int32_t n = i; n < M && count < kTogether; n += 2, ++count) {
        const auto I = static_cast<size_t>(n);
        L[count] = length(n);
        start[count] = FreeVibrationOf(DT, work.period[I], static_cast<double>(work.omega[I]), D);
        out[count] = &work.kernel[I];
      }
      UnitResponsesTogether(count, L, start, out);
    }
  });
}

// The upper end of oscillator i's tolerance, as a peak displacement.
double UpperPeak(const WaveletWork& work, size_t i) {
  return work.target[i] * std::exp(work.tolerance_high[i]);
}

// The change Q·Σ row(j)·b(j) of a displacement under the step b.
double ChangeUnder(const double row[], const std::vector<double>& b, double Q) {
  double s = 0.0;
  for (size_t j = 0; j < b.size(); ++j) s += row[j] * b[j];
  return Q * s;
}

double* RivalRow(WaveletWork& work, size_t k) {
  return work.rival_rows.data() + k * work.carrier.size();
}

// Step 3: C(i, j), oscillator i at its peak sample under wavelet j, and the
// change wanted of each peak, signed as the peak; with them the rows of the
// rivals, where wavelets were placed anew. The rows are dealt to the two
// cores alternately (even rows, odd rows), since the cost of a row grows
// with its oscillator's period and the list is ordered by frequency.
void Sensitivities(double D, const std::vector<WaveletPeak>& peaks, int32_t N, float DT,
                   WaveletWork& work) {
  const auto M = static_cast<int32_t>(work.period.size());
  bool any_new = false;
  for (const char n : work.wavelet_new) any_new = any_new || n != 0;
  RunHalves(0, 1, 2, [&](int32_t part, int32_t) {
    std::vector<double>& kernel = work.scratch[static_cast<size_t>(part)];
    for (int32_t i = part; i < M; i += 2) {
      SensitivityRow(D, i, peaks[static_cast<size_t>(i)].at, N, DT, kernel, work);
    }
    if (!any_new) return;
    for (size_t k = static_cast<size_t>(part); k < work.rivals.size(); k += 2) {
      const WaveletWork::Rival& r = work.rivals[k];
      FillRow(D, static_cast<size_t>(r.osc), r.at, N, DT, false, kernel, work, RivalRow(work, k));
    }
  });
  for (int32_t i = 0; i < M; ++i) {
    const double Q = work.target[static_cast<size_t>(i)];
    const double x = static_cast<double>(peaks[static_cast<size_t>(i)].x);
    // The peak wanted: the target itself, or the nearer end of the tolerance
    // (the peak as it is when inside it).
    const double ax = std::fabs(x);
    const double d = Outside(work, static_cast<size_t>(i), std::log(ax / Q));
    const double wanted =
        work.tolerance_high[static_cast<size_t>(i)] == 0.0 ? Q : ax * std::exp(-d);
    work.rhs[static_cast<size_t>(i)] = (x < 0.0 ? -1.0 : 1.0) * (wanted - ax) / Q;
    work.weight[static_cast<size_t>(i)] =
        d < 0.0 && work.tolerance_high[static_cast<size_t>(i)] != 0.0 ? kBelowWeight : 1.0;
  }
}

// The normal equations of the least-squares step, CᵀC into `product` and
// Cᵀ·rhs into `projected`, once a pass: the damping changes only the
// diagonal. Each core sums half of the rows, in ascending order, row k of C
// at a time; the second half's sums are added to the first's.
void NormalEquations(int32_t rows, int32_t M, WaveletWork& work) {
  const auto MM = static_cast<size_t>(M) * static_cast<size_t>(M);
  work.product.assign(MM, 0.0);
  work.projected.assign(static_cast<size_t>(M), 0.0);
  work.product_half.assign(MM, 0.0);
  work.projected_half.assign(static_cast<size_t>(M), 0.0);
  const SimdLevel level = LeastSquaresLevel();
  RunHalves(0, rows / 2, rows, [&](int32_t from, int32_t to) {
    double* P = from == 0 ? work.product.data() : work.product_half.data();
    double* p = from == 0 ? work.projected.data() : work.projected_half.data();
    std::vector<double>& weighted = work.scratch[from == 0 ? 0 : 1];
    weighted.resize(static_cast<size_t>(M));
    for (int32_t k = from; k < to; ++k) {
      const double* row = work.C.data() + static_cast<size_t>(k) * static_cast<size_t>(M);
      const double w = work.weight[static_cast<size_t>(k)];
      if (w != 1.0) {
        for (int32_t j = 0; j < M; ++j) weighted[static_cast<size_t>(j)] = w * row[j];
        row = weighted.data();
      }
      AddRowProducts(level, row, w * work.rhs[static_cast<size_t>(k)], M, P, p);
    }
  });
  for (size_t k = 0; k < MM; ++k) work.product[k] += work.product_half[k];
  for (int32_t i = 0; i < M; ++i) {
    work.projected[static_cast<size_t>(i)] += work.projected_half[static_cast<size_t>(i)];
  }
  for (int32_t i = 0; i < M; ++i) {
    for (int32_t j = 0; j < i; ++j) {
      work.product[static_cast<size_t>(i * M + j)] = work.product[static_cast<size_t>(j * M + i)];
    }
  }
}

// The amplitudes b of the damped least-squares step: (CᵀC + λ·diag(CᵀC))·b
// = Cᵀ·rhs. Neighbouring oscillators peak together and their wavelets are
// nearly alike, so C alone is nearly singular; the damping keeps the step
// where the linearisation holds.
bool DampedStep(int32_t M, double lambda, WaveletWork& work) {
  work.normal = work.product;
  work.step_rhs = work.projected;
  for (int32_t i = 0; i < M; ++i) work.normal[static_cast<size_t>(i * M + i)] *= 1.0 + lambda;
  return Solve(M, work.normal, work.step_rhs, work.b);
}

// One oscillator to adjust at frequency f (Hz) with the design value tsv
// (g for SA, cm/s for SV): its circular frequency and period formed in
// single precision as the frequency list forms OMEGA and PERIOD, its target
// peak displacement and SPECT's constants.
void AddOscillator(float f, double tsv, int32_t NTARG, float D, float DT, WaveletWork& work,
                   double low = 0.0, double high = 0.0) {
  work.tolerance_low.push_back(low);
  work.tolerance_high.push_back(high);
  const float W = kTwoPi * f;
  const float T = 1.0f / f;
  const auto w = static_cast<double>(W);
  work.omega.push_back(W);
  work.period.push_back(T);
  work.frequency.push_back(f);
  work.target.push_back(NTARG > 0 ? tsv / (w * w) : tsv / (static_cast<double>(kGravity) * w));
  // SPECT's setup of the oscillator, as the run's spectrum forms it.
  const OscillatorSetup<float> setup = SetUpOscillator(DT, T, W, D, std::sqrt(1.0f - D * D));
  work.setups.push_back(setup);
}

void ClearOscillators(WaveletWork& work) {
  work.carrier.clear();
  work.core.clear();
  work.level = 1.0;
  work.width = kWaveletWidth;
  work.tolerance_low.clear();
  work.tolerance_high.clear();
  work.omega.clear();
  work.period.clear();
  work.frequency.clear();
  work.target.clear();
  work.setups.clear();
}

// The wavelet shapes and unit responses of the oscillators chosen, and the
// caches of wavelets and rows of C emptied. A row reaches back from its
// peak sample, so the unit responses are kept as far as the latest peak of
// the record as it stands and kReachRoom of the record beyond; a row
// further on forms its own.
void PrepareWavelets(double D, const std::vector<WaveletPeak>& peaks, int32_t N, float DT,
                     WaveletWork& work) {
  const size_t M = work.period.size(), J = work.carrier.size();
  int32_t latest = 0;
  for (const WaveletPeak& p : peaks) latest = std::max(latest, p.at);
  const auto room = static_cast<int32_t>(kReachRoom * static_cast<double>(N));
  KeepShapesAndUnitResponses(D, N, std::min(N, latest + 1 + room), DT, work);
  work.wavelet_at.assign(J, -1);
  work.row_at.assign(M, -1);
  work.wavelet_new.assign(J, 1);
  work.C.assign(M * J, 0.0);
  work.rivals.clear();
  work.rival_rows.clear();
  work.rhs.assign(M, 0.0);
  work.weight.assign(M, 1.0);
}

// The listed oscillators from kLowestCycles cycles over the record to
// kHighestFraction of the sampling rate, with their targets TSV.
void ChooseListed(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG, int32_t N, float DT,
                  WaveletWork& work) {
  const double dt = static_cast<double>(DT);
  const double lowest = kLowestCycles / (static_cast<double>(N) * dt);
  const double highest = kHighestFraction / dt;
  ClearOscillators(work);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    const double f = static_cast<double>(fl.FREQ[idx]);
    if (f < lowest || f > highest || !(fl.TSV[idx] > 0.0f)) continue;
    AddOscillator(fl.FREQ[idx], static_cast<double>(fl.TSV[idx]), NTARG, sp.DAMP, DT, work);
  }
  for (size_t i = 0; i < work.period.size(); ++i) work.carrier.push_back(static_cast<int32_t>(i));
}

// The band of the dense grid: the listed oscillators' range inside the
// design spectrum's, narrowed by the aim's limits, from kLowestCycles cycles
// over the record to the Nyquist frequency. False when it is empty.
bool DenseBand(const SPDATA& sp, const FREQLIST& fl, const DesignSpectrum& design,
               const DenseMatchAim& aim, int32_t N, float DT, double& low, double& high) {
  if (sp.NFREQ < 3 || design.points < 1) return false;
  low = HUGE_VAL;
  high = 0.0;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const double f = static_cast<double>(fl.FREQ[static_cast<size_t>(k - 1)]);
    if (!(f > 0.0)) continue;
    low = std::min(low, f);
    high = std::max(high, f);
  }
  low = std::max({low, static_cast<double>(design.freq[0]), static_cast<double>(aim.low_hz),
                  kDenseLowestCycles / (static_cast<double>(N) * static_cast<double>(DT))});
  high = std::min(high, static_cast<double>(design.freq[design.points - 1]));
  if (aim.high_hz > 0.0f) high = std::min(high, static_cast<double>(aim.high_hz));
  high = std::min(high, 0.5 / static_cast<double>(DT));
  return low > 0.0 && low <= high;
}

// Adds the points of a grid `per_decade` a decade from `low` to `high`
// (`low` included when `first`, `high` always), evenly spaced in ln f, each
// with the design value there (INTERP of the design points) times the aim's
// level and the tolerance of its band.
void AddGrid(const SPDATA& sp, const DesignSpectrum& design, const DenseMatchAim& aim,
             int32_t NTARG, float DT, double low, double high, double per_decade, bool first,
             WaveletWork& work) {
  const double decades = std::log10(high / low);
  const auto steps = std::max(1, static_cast<int32_t>(std::ceil(decades * per_decade - 1e-9)));
  for (int32_t i = first ? 0 : 1; i <= (high > low ? steps : 0); ++i) {
    const auto f = static_cast<float>(low * std::pow(high / low, static_cast<double>(i) / steps));
    float tsv = 0.0f;
    INTERP(design.freq, design.value, design.points, f, tsv);
    if (!(tsv > 0.0f)) continue;
    const auto fd = static_cast<double>(f);
    const bool core = fd >= kCoreLowHz && fd <= kCoreHighHz;
    work.core.push_back(core ? 1 : 0);
    AddOscillator(f, static_cast<double>(tsv) * static_cast<double>(aim.level), NTARG, sp.DAMP, DT,
                  work, core ? kCoreBelow : kOuterBelow, core ? kCoreAbove : kOuterAbove);
  }
}

// The dense grid over the band (kDensePerDecade a decade up to a quarter of
// the sampling rate, kRigidPerDecade above it) and the oscillators that
// carry wavelets.
void ChooseDense(const SPDATA& sp, const FREQLIST& fl, const DesignSpectrum& design,
                 const DenseMatchAim& aim, int32_t NTARG, int32_t N, float DT, WaveletWork& work) {
  ClearOscillators(work);
  work.level = static_cast<double>(aim.level);
  work.width = kDenseWaveletWidth;
  double low = 0.0, high = 0.0;
  if (!DenseBand(sp, fl, design, aim, N, DT, low, high)) return;
  const double quarter = std::max(low, std::min(high, 0.25 / static_cast<double>(DT)));
  AddGrid(sp, design, aim, NTARG, DT, low, quarter, kDensePerDecade, true, work);
  if (high > quarter) {
    AddGrid(sp, design, aim, NTARG, DT, quarter, high, kRigidPerDecade, false, work);
  }
  const auto M = static_cast<int32_t>(work.period.size());
  for (int32_t i = 0; i < M; i += kWaveletEvery) work.carrier.push_back(i);
  if (M > 0 && work.carrier.back() != M - 1) work.carrier.push_back(M - 1);
}

// The rivals at the start of a pass: those that coincide with their
// oscillator's peak dropped (its own row stands for them). Their rows are
// brought up to the wavelets placed anew with the rows of C
// (Sensitivities).
void DropRivals(const std::vector<WaveletPeak>& peaks, float DT, WaveletWork& work) {
  const size_t J = work.carrier.size();
  size_t kept = 0;
  for (size_t k = 0; k < work.rivals.size(); ++k) {
    const WaveletWork::Rival r = work.rivals[k];
    const auto i = static_cast<size_t>(r.osc);
    const double slack = kWaveletSlack * static_cast<double>(work.period[i] / DT);
    if (std::abs(r.at - peaks[i].at) <= slack) continue;
    if (kept != k) std::copy_n(RivalRow(work, k), J, RivalRow(work, kept));
    work.rivals[kept++] = r;
  }
  work.rivals.resize(kept);
  work.rival_rows.resize(kept * J);
}

// Whether oscillator i already has a rival within `slack` samples of `at`.
bool HasRival(const WaveletWork& work, int32_t i, int32_t at, double slack) {
  for (const WaveletWork::Rival& r : work.rivals) {
    if (r.osc == i && std::abs(r.at - at) <= slack) return true;
  }
  return false;
}

// What a step tried (b, the peaks `tried`) tells of rivals. Accepted: the
// rivals' displacements move by the step, and where a peak moved, the
// sample of its old row becomes a rival, its row that row. Rejected: where
// a peak moved, its new sample becomes a rival, its displacement in the
// current record the trial's less the step's change.
void LearnRivals(double D, const std::vector<WaveletPeak>& peaks,
                 const std::vector<WaveletPeak>& tried, bool accepted, int32_t N, float DT,
                 WaveletWork& work) {
  const size_t J = work.carrier.size();
  const std::vector<double>& b = work.b;
  if (accepted) {
    for (size_t k = 0; k < work.rivals.size(); ++k) {
      const auto i = static_cast<size_t>(work.rivals[k].osc);
      work.rivals[k].x += ChangeUnder(RivalRow(work, k), b, work.target[i]);
    }
  }
  const size_t first = work.rivals.size();
  for (size_t i = 0; i < work.period.size() && work.rivals.size() < kMaxRivals; ++i) {
    const double slack = kWaveletSlack * static_cast<double>(work.period[i] / DT);
    if (std::abs(tried[i].at - peaks[i].at) <= slack) continue;
    const int32_t at = accepted ? work.row_at[i] : tried[i].at;
    if (at < 0 || HasRival(work, static_cast<int32_t>(i), at, slack)) continue;
    WaveletWork::Rival r;
    r.osc = static_cast<int32_t>(i);
    r.at = at;
    r.x = static_cast<double>(accepted ? peaks[i].x : tried[i].x);
    work.rivals.push_back(r);
    work.rival_rows.resize(work.rivals.size() * J);
    if (accepted) {
      const double* row = work.C.data() + i * J;
      std::copy_n(row, J, RivalRow(work, work.rivals.size() - 1));
      work.rivals.back().x += ChangeUnder(row, b, work.target[i]);
    }
  }
  if (accepted) return;
  const size_t last = work.rivals.size();
  RunHalves(0, 1, 2, [&](int32_t part, int32_t) {
    for (size_t k = first + static_cast<size_t>(part); k < last; k += 2) {
      WaveletWork::Rival& r = work.rivals[k];
      const auto i = static_cast<size_t>(r.osc);
      double* row = RivalRow(work, k);
      FillRow(D, i, r.at, N, DT, true, work.scratch[static_cast<size_t>(part)], work, row);
      r.x -= ChangeUnder(row, b, work.target[i]);
    }
  });
}

// The damped least-squares step of the dense matching with its rivals:
// solved without them first, then again with every rival that the step
// would lift above its oscillator's tolerance as a row drawn to that
// tolerance's upper end, for up to kRivalRounds rounds.
bool RivalStep(int32_t J, double lambda, WaveletWork& work) {
  const auto JJ = static_cast<size_t>(J);
  const SimdLevel level = LeastSquaresLevel();
  for (WaveletWork::Rival& r : work.rivals) r.active = false;
  for (int32_t round = 0;; ++round) {
    // The active rivals' rows in the upper triangle of their own sums.
    work.rival_product.assign(JJ * JJ, 0.0);
    work.rival_projected.assign(JJ, 0.0);
    bool any = false;
    for (size_t k = 0; k < work.rivals.size(); ++k) {
      const WaveletWork::Rival& r = work.rivals[k];
      if (!r.active) continue;
      const auto i = static_cast<size_t>(r.osc);
      const double want = (r.sign * UpperPeak(work, i) - r.x) / work.target[i];
      AddRowProducts(level, RivalRow(work, k), want, J, work.rival_product.data(),
                     work.rival_projected.data());
      any = true;
    }
    work.normal = work.product;
    work.step_rhs = work.projected;
    for (size_t p = 0; p < JJ && any; ++p) {
      work.step_rhs[p] += work.rival_projected[p];
      for (size_t q = 0; q < JJ; ++q) {
        work.normal[p * JJ + q] += work.rival_product[std::min(p, q) * JJ + std::max(p, q)];
      }
    }
    for (size_t p = 0; p < JJ; ++p) work.normal[p * JJ + p] += lambda * work.product[p * JJ + p];
    if (!Solve(J, work.normal, work.step_rhs, work.b)) return false;
    if (round == kRivalRounds) return true;
    bool added = false;
    for (size_t k = 0; k < work.rivals.size(); ++k) {
      WaveletWork::Rival& r = work.rivals[k];
      if (r.active) continue;
      const auto i = static_cast<size_t>(r.osc);
      const double x = r.x + ChangeUnder(RivalRow(work, k), work.b, work.target[i]);
      if (std::fabs(x) <= UpperPeak(work, i)) continue;
      r.active = true;
      r.sign = x < 0.0 ? -1.0 : 1.0;
      added = true;
    }
    if (!added) return true;
  }
}

// Whether the dense grid's peaks meet the reviewer's figures with room to
// spare (kGoalCoreLowest and the rest), each ordinate against the design
// spectrum itself (the target over the aim's level).
bool GoalHoldsWithRoom(const WaveletWork& work, const std::vector<WaveletPeak>& peaks) {
  double sum = 0.0;
  int32_t rows = 0, below = 0;
  for (size_t i = 0; i < work.period.size(); ++i) {
    const double r = std::fabs(static_cast<double>(peaks[i].x)) * work.level / work.target[i];
    below = r < 1.0 ? below + 1 : 0;
    if (below > kGoalLongestBelow || r < kGoalLowest || r > kGoalHighest) return false;
    if (!work.core[i]) continue;
    if (r < kGoalCoreLowest || r > kGoalCoreHighest) return false;
    sum += std::log(r) * std::log(r);
    ++rows;
  }
  return sum <= kGoalCoreRms * kGoalCoreRms * static_cast<double>(rows);
}

// Steps 1-4 on the oscillators chosen (see the header). On the dense grid
// the steps take rival peaks into account (RivalStep, LearnRivals).
void MatchChosen(float damping, float A[], int32_t N, float DT, BaselineCorrector* corrector,
                 WaveletWork& work) {
  const auto D = static_cast<double>(damping);
  const auto M = static_cast<int32_t>(work.period.size());
  if (M == 0) return;
  const auto J = static_cast<int32_t>(work.carrier.size());
  std::vector<WaveletPeak> peaks(static_cast<size_t>(M)), tried(static_cast<size_t>(M));
  std::vector<float> trial(static_cast<size_t>(N));
  double worst = 0.0, lambda = kInitialDamping;
  double misfit = Misfit(work, A, N, peaks, worst);
  // An oscillator that does not respond at all (a record of zeros) has no
  // peak for a wavelet to adjust.
  if (misfit == HUGE_VAL) return;
  PrepareWavelets(D, peaks, N, DT, work);
  const bool zoned = work.tolerance_high[0] != 0.0;
  auto matched = [&] {
    return zoned ? worst <= kDenseStopMargin || GoalHoldsWithRoom(work, peaks)
                 : worst <= kWaveletWorst && misfit <= kWaveletRms * kWaveletRms * M;
  };
  const int32_t passes = zoned ? kMaxDensePasses : kMaxWaveletPasses;
  for (int32_t pass = 0; pass < passes && !matched(); ++pass) {
    PlaceWavelets(peaks, DT, work);
    DropRivals(peaks, DT, work);
    Sensitivities(D, peaks, N, DT, work);
    NormalEquations(M, J, work);
    bool accepted = false;
    for (int32_t attempt = 0; attempt < kDampingAttempts && !accepted; ++attempt) {
      if (!(zoned ? RivalStep(J, lambda, work) : DampedStep(J, lambda, work))) return;
      std::copy(A, A + N, trial.begin());
      AddWavelets(work, work.b, trial.data(), N, work.sum);
      if (corrector != nullptr) corrector->Correct(trial.data(), N, DT);
      double trial_worst = 0.0;
      const double trial_misfit = Misfit(work, trial.data(), N, tried, trial_worst);
      accepted = trial_misfit < misfit;
      if (zoned) LearnRivals(D, peaks, tried, accepted, N, DT, work);
      if (accepted) {
        std::copy(trial.begin(), trial.end(), A);
        peaks.swap(tried);
        misfit = trial_misfit;
        worst = trial_worst;
        lambda = std::max(lambda / 4.0, kSmallestDamping);
      } else {
        lambda *= 8.0;
      }
    }
    if (!accepted) return;
  }
}

}  // namespace

void MatchByWavelets(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG, float A[], int32_t N,
                     float DT, BaselineCorrector* corrector, WaveletWork& work) {
  if (N < 3) return;
  ChooseListed(sp, fl, NTARG, N, DT, work);
  MatchChosen(sp.DAMP, A, N, DT, corrector, work);
}

void MatchDenseByWavelets(const SPDATA& sp, const FREQLIST& fl, const DesignSpectrum& design,
                          const DenseMatchAim& aim, int32_t NTARG, float A[], int32_t N, float DT,
                          BaselineCorrector* corrector, WaveletWork& work) {
  if (N < 3) return;
  ChooseDense(sp, fl, design, aim, NTARG, N, DT, work);
  MatchChosen(sp.DAMP, A, N, DT, corrector, work);
}

}  // namespace rvtmatch
