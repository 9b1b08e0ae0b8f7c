#include "timedomain/wavelet_match.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "common/kernel_path.h"
#include "common/limits.h"
#include "common/mathfns.h"
#include "common/simd.h"
#include "common/two_part.h"
#include "model/interp.h"
#include "timedomain/least_squares_kernels.h"
#include "timedomain/oscillator_step.h"
#include "timedomain/wavelet_track_kernels.h"

namespace rvtmatch {

namespace {

// SPECT's constants of one oscillator: CMPMAX's for T >= 10·DT, UCMPMX's
// (step DT/NSUB) below, formed by the same scalar code.
void SpectConstants(float DT, float T, float W, float D, OscillatorConstants<float>& k,
                    int32_t& NSUB) {
  const float r = std::sqrt(1.0f - D * D);
  const float W2 = W * W;
  const float W3 = W * W2;
  const float WD = W * r;
  NSUB = T < 10.0f * DT ? SubStepCountOf(DT, T) : 1;
  const float h = NSUB == 1 ? DT : DT / static_cast<float>(NSUB);
  k = MakeOscillatorConstants(W, W2, W3, WD, D, h);
}

// The fields of one oscillator's constants into lane l of a unit.
void PutLane(const OscillatorConstants<float>& c, int32_t l, TrackUnit& u) {
  u.w2[l] = c.w2;
  u.w2h[l] = c.w2h;
  u.c[l] = c.c;
  u.xw[l] = c.xw;
  u.wd[l] = c.wd;
  u.S[l] = c.S;
  u.C[l] = c.C;
  u.P[l] = c.P;
  u.Q[l] = c.Q;
}

// Step 1 for every adjusted oscillator: the oscillators, most sub-steps
// first, packed a vector of the run's level to a unit of one sub-step count
// (the last unit of a count padded with its last oscillator), batches of up
// to kMaxTrackBatch units of one count cut in two halves of about equal
// work, one per core. The straightforward kernel path runs the base
// instruction set's vectors; every level gives the same bits.
void TrackPeaks(const float A[], int32_t N, WaveletWork& work, std::vector<WaveletPeak>& peaks) {
  const SimdLevel level = StraightforwardKernels() ? SimdLevel::kPortable : BestSimdLevel();
  const int32_t lanes = LaneCount(level);
  std::vector<TrackUnit>& units = work.units;
  std::vector<int32_t>& slot = work.unit_slot;  // oscillator of each lane
  units.clear();
  slot.clear();
  const auto M = static_cast<int32_t>(work.order.size());
  for (int32_t i = 0; i < M;) {
    const int32_t nsub = work.nsub[static_cast<size_t>(work.order[static_cast<size_t>(i)])];
    TrackUnit& u = units.emplace_back();
    u.NSUB = nsub;
    int32_t used = 0;
    for (; used < lanes && i < M &&
           work.nsub[static_cast<size_t>(work.order[static_cast<size_t>(i)])] == nsub;
         ++used) {
      slot.push_back(work.order[static_cast<size_t>(i++)]);
    }
    for (int32_t l = used; l < lanes; ++l) slot.push_back(slot.back());
    for (int32_t l = 0; l < lanes; ++l) {
      PutLane(
          work.constants[static_cast<size_t>(slot[slot.size() - static_cast<size_t>(lanes - l)])],
          l, u);
    }
  }
  // Batches: runs of up to kMaxTrackBatch units of one NSUB.
  std::vector<int32_t>& first = work.batch_first;
  first.clear();
  int64_t total = 0;
  for (size_t u = 0; u < units.size(); ++u) {
    if (first.empty() || units[u].NSUB != units[static_cast<size_t>(first.back())].NSUB ||
        static_cast<int32_t>(u) - first.back() == kMaxTrackBatch) {
      first.push_back(static_cast<int32_t>(u));
    }
    total += units[u].NSUB;
  }
  const auto count = static_cast<int32_t>(first.size());
  first.push_back(static_cast<int32_t>(units.size()));
  int32_t middle = 0;
  for (int64_t done = 0; 2 * done < total && middle < count; ++middle) {
    for (int32_t u = first[static_cast<size_t>(middle)]; u < first[static_cast<size_t>(middle) + 1];
         ++u) {
      done += units[static_cast<size_t>(u)].NSUB;
    }
  }
  RunHalves(0, middle, count, [&](int32_t from, int32_t to) {
    TrackUnit* batch[kMaxTrackBatch];
    for (int32_t b = from; b < to; ++b) {
      const int32_t u0 = first[static_cast<size_t>(b)], u1 = first[static_cast<size_t>(b) + 1];
      for (int32_t u = u0; u < u1; ++u) batch[u - u0] = &units[static_cast<size_t>(u)];
      TrackLaneBatch(level, A, N, batch, u1 - u0);
    }
  });
  for (size_t u = 0; u < units.size(); ++u) {
    for (int32_t l = 0; l < lanes; ++l) {
      const auto i =
          static_cast<size_t>(slot[u * static_cast<size_t>(lanes) + static_cast<size_t>(l)]);
      peaks[i] = {units[u].peak_x[l], units[u].peak_at[l]};
    }
  }
}

// Step 3: the displacement of the oscillator, sample by sample, under a unit
// acceleration at sample 0 (zero at every other sample), in double with the
// same steps: the response at sample m to a record a is Σ a(n)·K(m − n).
// After the ramp up (m = 0) and down (m = 1) the oscillator vibrates freely,
// and a sample interval of free vibration is a fixed linear map of (x, ẋ):
// its matrix, the NSUB steps applied to (1, 0) and to (0, 1), carries the
// response on with four products a sample instead of NSUB steps.
void UnitResponse(int32_t L, float DT, float T, double W, double D, std::vector<double>& K) {
  const int32_t NSUB = T < 10.0f * DT ? SubStepCountOf(DT, T) : 1;
  const double h = static_cast<double>(DT) / static_cast<double>(NSUB);
  const double r = std::sqrt(1.0 - D * D);
  const auto k = MakeOscillatorConstants(W, W * W, W * W * W, W * r, D, h);
  auto interval = [&](double a_prev, double a_here, double& x, double& v) {
    const double da = (a_here - a_prev) / static_cast<double>(NSUB);
    const SegmentTerms<double> t = SegmentTermsOf(k, da);
    double a0 = a_prev;
    for (int32_t j = 0; j < NSUB; ++j) {
      AdvanceOscillator(k, t, a0, x, v);
      a0 += da;
    }
  };
  K.assign(static_cast<size_t>(L), 0.0);
  double x = 0.0, v = 0.0;
  for (int32_t m = 0; m < std::min(L, 2); ++m) {
    interval(m == 1 ? 1.0 : 0.0, m == 0 ? 1.0 : 0.0, x, v);
    K[static_cast<size_t>(m)] = x;
  }
  double xx = 1.0, vx = 0.0, xv = 0.0, vv = 1.0;
  interval(0.0, 0.0, xx, vx);
  interval(0.0, 0.0, xv, vv);
  for (int32_t m = 2; m < L; ++m) {
    const double next = xx * x + xv * v;
    v = vx * x + vv * v;
    x = next;
    K[static_cast<size_t>(m)] = x;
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
// lies τ = k·DT + Δt from the wavelet's centre.
void MakeWaveletShape(double W, double D, double DT, WaveletShape& out) {
  const double WD = W * std::sqrt(1.0 - D * D);
  const double shift = std::atan2(std::sqrt(1.0 - D * D), D) / WD;
  const double gamma = kWaveletWidth * std::pow(W / kTwoPiDouble, -0.93);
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

// Step 4: A(n) += Σ b(j)·w_j(n), summed in double and rounded once.
void AddWavelets(const WaveletWork& work, const std::vector<double>& b, float A[], int32_t N,
                 std::vector<double>& sum) {
  sum.assign(static_cast<size_t>(N), 0.0);
  for (size_t j = 0; j < work.shapes.size(); ++j) {
    const WaveletShape& shape = work.shapes[j];
    const int32_t at = work.wavelet_at[j];
    int32_t from = 0, to = -1;
    PlacedSpan(shape, at, N, from, to);
    for (int32_t n = from; n <= to; ++n) {
      sum[static_cast<size_t>(n)] += b[j] * shape.w[static_cast<size_t>(n - at - shape.first)];
    }
  }
  for (int32_t n = 0; n < N; ++n) {
    A[n] = static_cast<float>(static_cast<double>(A[n]) + sum[static_cast<size_t>(n)]);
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
    sum += d * d;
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

// Σ w(n)·K(m − n), n = from..to, in double, in four running sums so that
// the additions do not wait for each other (C guides the step; the order of
// its sums does not matter).
template <typename K>
double ResponseAt(const double w[], const K kernel[], int32_t from, int32_t to, int32_t m) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int32_t n = from;
  for (; n + 3 <= to; n += 4) {
#pragma GCC unroll 4
    for (int32_t l = 0; l < 4; ++l) s[l] += w[n + l] * static_cast<double>(kernel[m - n - l]);
  }
  for (; n <= to; ++n) s[0] += w[n] * static_cast<double>(kernel[m - n]);
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Row i of C: oscillator i at its peak sample m under each wavelet j, over
// the lags of KernelLength; only the entries whose wavelet is new when the
// row's sample has not moved.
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
  const double W = static_cast<double>(work.omega[I]);
  const int32_t L = std::min(m + 1, KernelLength(W, D, static_cast<double>(DT), N));
  const std::vector<float>& kept = work.kernel[I];
  if (kept.empty()) UnitResponse(L, DT, work.period[I], W, D, scratch);
  for (int32_t j = 0; j < M; ++j) {
    if (!moved && !work.wavelet_new[static_cast<size_t>(j)]) continue;
    const WaveletShape& shape = work.shapes[static_cast<size_t>(j)];
    const int32_t at = work.wavelet_at[static_cast<size_t>(j)];
    int32_t from = 0, to = -1;
    PlacedSpan(shape, at, N, from, to);
    from = std::max(from, m - L + 1);
    to = std::min(to, m);
    const double* w = shape.w.data() - (at + shape.first);
    const double s = kept.empty() ? ResponseAt(w, scratch.data(), from, to, m)
                                  : ResponseAt(w, kept.data(), from, to, m);
    work.C[I * static_cast<size_t>(M) + static_cast<size_t>(j)] = s / work.target[I];
  }
  work.row_at[I] = m;
}

// The unit responses of all oscillators, when they fit in kKernelSamples;
// else none is kept.
void KeepUnitResponses(double D, int32_t N, float DT, WaveletWork& work) {
  const auto M = static_cast<int32_t>(work.period.size());
  int64_t total = 0;
  for (int32_t i = 0; i < M; ++i) {
    total += KernelLength(static_cast<double>(work.omega[static_cast<size_t>(i)]), D,
                          static_cast<double>(DT), N);
  }
  work.kernel.assign(static_cast<size_t>(M), {});
  if (total > kKernelSamples) return;
  RunHalves(0, 1, 2, [&](int32_t part, int32_t) {
    std::vector<double>& K = work.scratch[static_cast<size_t>(part)];
    for (int32_t i = part; i < M; i += 2) {
      const double W = static_cast<double>(work.omega[static_cast<size_t>(i)]);
      UnitResponse(KernelLength(W, D, static_cast<double>(DT), N), DT,
                   work.period[static_cast<size_t>(i)], W, D, K);
      work.kernel[static_cast<size_t>(i)].assign(K.begin(), K.end());
    }
  });
}

// Step 3: C(i, j), oscillator i at its peak sample under wavelet j, and the
// change wanted of each peak, signed as the peak. The rows are dealt to the
// two cores alternately (even rows, odd rows), since the cost of a row grows
// with its oscillator's period and the list is ordered by frequency.
void Sensitivities(double D, const std::vector<WaveletPeak>& peaks, int32_t N, float DT,
                   WaveletWork& work) {
  const auto M = static_cast<int32_t>(work.period.size());
  RunHalves(0, 1, 2, [&](int32_t part, int32_t) {
    std::vector<double>& kernel = work.scratch[static_cast<size_t>(part)];
    for (int32_t i = part; i < M; i += 2) {
      SensitivityRow(D, i, peaks[static_cast<size_t>(i)].at, N, DT, kernel, work);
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
  }
}

// The normal equations of the least-squares step, CᵀC into `product` and
// Cᵀ·rhs into `projected`, once a pass: the damping changes only the
// diagonal. The sums over k run in ascending order, row k of C at a time.
void NormalEquations(int32_t rows, int32_t M, WaveletWork& work) {
  const auto MM = static_cast<size_t>(M) * static_cast<size_t>(M);
  work.product.assign(MM, 0.0);
  work.projected.assign(static_cast<size_t>(M), 0.0);
  const SimdLevel level = LeastSquaresLevel();
  for (int32_t k = 0; k < rows; ++k) {
    const double* row = work.C.data() + static_cast<size_t>(k) * static_cast<size_t>(M);
    AddRowProducts(level, row, work.rhs[static_cast<size_t>(k)], M, work.product.data(),
                   work.projected.data());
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
  work.constants.emplace_back();
  work.nsub.push_back(1);
  SpectConstants(DT, T, W, D, work.constants.back(), work.nsub.back());
}

void ClearOscillators(WaveletWork& work) {
  work.carrier.clear();
  work.tolerance_low.clear();
  work.tolerance_high.clear();
  work.omega.clear();
  work.period.clear();
  work.frequency.clear();
  work.target.clear();
  work.constants.clear();
  work.nsub.clear();
}

// The lanes' order, the wavelet shapes and unit responses of the oscillators
// chosen, and the caches of wavelets and rows of C emptied.
void PrepareOscillators(double D, int32_t N, float DT, WaveletWork& work) {
  const double dt = static_cast<double>(DT);
  const size_t M = work.period.size();
  work.order.resize(M);
  for (size_t i = 0; i < M; ++i) work.order[i] = static_cast<int32_t>(i);
  std::stable_sort(work.order.begin(), work.order.end(), [&](int32_t a, int32_t b) {
    return work.nsub[static_cast<size_t>(a)] > work.nsub[static_cast<size_t>(b)];
  });
  const size_t J = work.carrier.size();
  work.shapes.resize(J);
  RunHalves(0, static_cast<int32_t>(J / 2), static_cast<int32_t>(J), [&](int32_t from, int32_t to) {
    for (int32_t j = from; j < to; ++j) {
      const auto i = static_cast<size_t>(work.carrier[static_cast<size_t>(j)]);
      MakeWaveletShape(static_cast<double>(work.omega[i]), D, dt,
                       work.shapes[static_cast<size_t>(j)]);
    }
  });
  KeepUnitResponses(D, N, DT, work);
  work.wavelet_at.assign(J, -1);
  work.row_at.assign(M, -1);
  work.wavelet_new.assign(J, 1);
  work.C.assign(M * J, 0.0);
  work.rhs.assign(M, 0.0);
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

// Steps 1-4 on the oscillators chosen (see the header).
void MatchChosen(float damping, float A[], int32_t N, float DT, BaselineCorrector* corrector,
                 WaveletWork& work) {
  const auto D = static_cast<double>(damping);
  const auto M = static_cast<int32_t>(work.period.size());
  if (M == 0) return;
  const auto J = static_cast<int32_t>(work.carrier.size());
  PrepareOscillators(D, N, DT, work);
  std::vector<WaveletPeak> peaks(static_cast<size_t>(M)), tried(static_cast<size_t>(M));
  std::vector<float> trial(static_cast<size_t>(N));
  double worst = 0.0, lambda = kInitialDamping;
  double misfit = Misfit(work, A, N, peaks, worst);
  // An oscillator that does not respond at all (a record of zeros) has no
  // peak for a wavelet to adjust.
  if (misfit == HUGE_VAL) return;
  const bool zoned = work.tolerance_high[0] != 0.0;
  auto matched = [&] {
    return zoned ? worst <= kDenseStopMargin
                 : worst <= kWaveletWorst && misfit <= kWaveletRms * kWaveletRms * M;
  };
  const int32_t passes = zoned ? kMaxDensePasses : kMaxWaveletPasses;
  for (int32_t pass = 0; pass < passes && !matched(); ++pass) {
    PlaceWavelets(peaks, DT, work);
    Sensitivities(D, peaks, N, DT, work);
    NormalEquations(M, J, work);
    bool accepted = false;
    for (int32_t attempt = 0; attempt < kDampingAttempts && !accepted; ++attempt) {
      if (!DampedStep(J, lambda, work)) return;
      std::copy(A, A + N, trial.begin());
      AddWavelets(work, work.b, trial.data(), N, work.sum);
      if (corrector != nullptr) corrector->Correct(trial.data(), N, DT);
      double trial_worst = 0.0;
      const double trial_misfit = Misfit(work, trial.data(), N, tried, trial_worst);
      if (trial_misfit < misfit) {
        std::copy(trial.begin(), trial.end(), A);
        peaks.swap(tried);
        misfit = trial_misfit;
        worst = trial_worst;
        lambda = std::max(lambda / 4.0, kSmallestDamping);
        accepted = true;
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
