#include "timedomain/wavelet_match.h"

#include <algorithm>
#include <cmath>

#include "common/limits.h"
#include "common/mathfns.h"
#include "timedomain/oscillator_step.h"

namespace rvtmatch {

namespace {

// The peak |x| of one oscillator over the record, with its sign and the
// sample nearest to it.
struct Peak {
  float x = 0.0f;
  int32_t at = 0;
};

// Step 1: SPECT's single-precision recurrence (oscillator_step.h) with the
// same constants and sub-steps, noting where the peak of |x| occurs.
Peak TrackPeak(int32_t N, float DT, const float A[], float T, float W, float D, float r) {
  const float W2 = W * W;
  const float W3 = W * W2;
  const float WD = W * r;
  const int32_t NSUB = T < 10.0f * DT ? SubStepCountOf(DT, T) : 1;
  const float h = NSUB == 1 ? DT : DT / static_cast<float>(NSUB);
  const auto k = MakeOscillatorConstants(W, W2, W3, WD, D, h);
  const float fsub = static_cast<float>(NSUB);
  float x = 0.0f, v = 0.0f, best = 0.0f;
  Peak p;
  for (int32_t i = 0; i + 1 < N; ++i) {
    const float da = NSUB == 1 ? A[i + 1] - A[i] : (A[i + 1] - A[i]) / fsub;
    const SegmentTerms<float> t = SegmentTermsOf(k, da);
    float a0 = A[i];
    for (int32_t j = 0; j < NSUB; ++j) {
      AdvanceOscillator(k, t, a0, x, v);
      if (std::fabs(x) > best) {
        best = std::fabs(x);
        p.x = x;
        p.at = 2 * (j + 1) > NSUB ? i + 1 : i;
      }
      a0 = a0 + da;
    }
  }
  return p;
}

// Step 3: the displacement of the oscillator, sample by sample, under a unit
// acceleration at sample 0 (zero at every other sample), in double with the
// same steps: the response at sample m to a record a is Σ a(n)·K(m − n).
void UnitResponse(int32_t L, float DT, float T, double W, double D, std::vector<double>& K) {
  const int32_t NSUB = T < 10.0f * DT ? SubStepCountOf(DT, T) : 1;
  const double h = static_cast<double>(DT) / static_cast<double>(NSUB);
  const double r = std::sqrt(1.0 - D * D);
  const auto k = MakeOscillatorConstants(W, W * W, W * W * W, W * r, D, h);
  K.assign(static_cast<size_t>(L), 0.0);
  double x = 0.0, v = 0.0;
  for (int32_t m = 0; m < L; ++m) {
    // From sample m − 1 to m: the ramp up to the unit (m = 0), the ramp down
    // (m = 1), then free vibration.
    const double a_prev = m == 1 ? 1.0 : 0.0, a_here = m == 0 ? 1.0 : 0.0;
    const double da = (a_here - a_prev) / static_cast<double>(NSUB);
    const SegmentTerms<double> t = SegmentTermsOf(k, da);
    double a0 = a_prev;
    for (int32_t j = 0; j < NSUB; ++j) {
      AdvanceOscillator(k, t, a0, x, v);
      a0 += da;
    }
    K[static_cast<size_t>(m)] = x;
  }
}

// One wavelet's samples A(first..first + size − 1).
struct Wavelet {
  int32_t first = 0;
  std::vector<double> w;
};

// Step 2: the tapered cosine of oscillator (ω, ξ) placed for a peak at
// sample `at`, cut where its taper falls below 1e-7.
void MakeWavelet(double W, double D, double DT, int32_t at, int32_t N, Wavelet& out) {
  const double WD = W * std::sqrt(1.0 - D * D);
  const double shift = std::atan2(std::sqrt(1.0 - D * D), D) / WD;
  const double gamma = kWaveletWidth * std::pow(W / (2.0 * 3.141592653589793), -0.93);
  const double centre = static_cast<double>(at) * DT - shift;
  const auto first = std::max<int32_t>(0, static_cast<int32_t>((centre - 4.0 * gamma) / DT));
  const auto last = std::min<int32_t>(N - 1, static_cast<int32_t>((centre + 4.0 * gamma) / DT) + 1);
  out.first = first;
  out.w.assign(static_cast<size_t>(std::max(last - first + 1, 0)), 0.0);
  for (int32_t n = first; n <= last; ++n) {
    const double tau = static_cast<double>(n) * DT - centre;
    out.w[static_cast<size_t>(n - first)] =
        std::cos(WD * tau) * std::exp(-(tau / gamma) * (tau / gamma));
  }
}

// Solves the M×M system C·b = rhs (row-major, both overwritten) by Gaussian
// elimination with partial pivoting; false when C is singular.
bool Solve(int32_t M, std::vector<double>& C, std::vector<double>& rhs, std::vector<double>& b) {
  auto c = [&](int32_t i, int32_t j) -> double& { return C[static_cast<size_t>(i * M + j)]; };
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
      for (int32_t j = p; j < M; ++j) c(i, j) -= f * c(p, j);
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
void AddWavelets(const std::vector<Wavelet>& wavelets, const std::vector<double>& b, float A[],
                 int32_t N, std::vector<double>& sum) {
  sum.assign(static_cast<size_t>(N), 0.0);
  for (size_t j = 0; j < wavelets.size(); ++j) {
    const Wavelet& wj = wavelets[j];
    for (size_t n = 0; n < wj.w.size(); ++n)
      sum[static_cast<size_t>(wj.first) + n] += b[j] * wj.w[n];
  }
  for (int32_t n = 0; n < N; ++n) {
    A[n] = static_cast<float>(static_cast<double>(A[n]) + sum[static_cast<size_t>(n)]);
  }
}

// Step 1 for every adjusted oscillator: the peaks of A, and the sum of the
// squared ln(peak/target) (infinite when a peak is zero), the worst |ln| in
// `worst`.
double Misfit(const SPDATA& sp, const WaveletWork& work, const float A[], int32_t N, float DT,
              std::vector<Peak>& peaks, double& worst) {
  const float r = std::sqrt(1.0f - sp.DAMP * sp.DAMP);
  double sum = 0.0;
  worst = 0.0;
  for (size_t i = 0; i < work.entries.size(); ++i) {
    const auto idx = static_cast<size_t>(work.entries[i] - 1);
    peaks[i] = TrackPeak(N, DT, A, sp.PERIOD[idx], sp.OMEGA[idx], sp.DAMP, r);
    const double x = std::fabs(static_cast<double>(peaks[i].x));
    if (x == 0.0) return worst = HUGE_VAL;
    const double e = std::log(x / work.target[i]);
    sum += e * e;
    worst = std::max(worst, std::fabs(e));
  }
  return sum;
}

// Step 3: C(i, j), oscillator i at its peak sample under wavelet j, and the
// change wanted of each peak, signed as the peak.
void Sensitivities(const SPDATA& sp, const std::vector<Peak>& peaks,
                   const std::vector<Wavelet>& wavelets, float DT, WaveletWork& work) {
  const auto M = static_cast<int32_t>(work.entries.size());
  const double dt = static_cast<double>(DT), D = static_cast<double>(sp.DAMP);
  work.C.assign(static_cast<size_t>(M * M), 0.0);
  work.rhs.assign(static_cast<size_t>(M), 0.0);
  for (int32_t i = 0; i < M; ++i) {
    const auto idx = static_cast<size_t>(work.entries[static_cast<size_t>(i)] - 1);
    const double W = static_cast<double>(sp.OMEGA[idx]);
    const int32_t m = peaks[static_cast<size_t>(i)].at;
    const double Q = work.target[static_cast<size_t>(i)];
    const int32_t L =
        D > 0.0 ? std::min<int32_t>(m + 1, static_cast<int32_t>(9.0 / (D * W * dt)) + 2) : m + 1;
    UnitResponse(L, DT, sp.PERIOD[idx], W, D, work.kernel);
    for (int32_t j = 0; j < M; ++j) {
      const Wavelet& wj = wavelets[static_cast<size_t>(j)];
      const int32_t from = std::max(wj.first, m - L + 1);
      const int32_t to = std::min(wj.first + static_cast<int32_t>(wj.w.size()) - 1, m);
      double s = 0.0;
      for (int32_t n = from; n <= to; ++n) {
        s += wj.w[static_cast<size_t>(n - wj.first)] * work.kernel[static_cast<size_t>(m - n)];
      }
      work.C[static_cast<size_t>(i * M + j)] = s / Q;
    }
    const double x = static_cast<double>(peaks[static_cast<size_t>(i)].x);
    work.rhs[static_cast<size_t>(i)] = (x < 0.0 ? -1.0 : 1.0) * (Q - std::fabs(x)) / Q;
  }
}

// The amplitudes b of the damped least-squares step: (CᵀC + λ·diag(CᵀC))·b
// = Cᵀ·rhs. Neighbouring oscillators peak together and their wavelets are
// nearly alike, so C alone is nearly singular; the damping keeps the step
// where the linearisation holds.
bool DampedStep(int32_t M, double lambda, WaveletWork& work) {
  work.normal.assign(static_cast<size_t>(M * M), 0.0);
  work.b.assign(static_cast<size_t>(M), 0.0);
  auto c = [&](int32_t i, int32_t j) { return work.C[static_cast<size_t>(i * M + j)]; };
  std::vector<double> r(static_cast<size_t>(M), 0.0);
  for (int32_t i = 0; i < M; ++i) {
    for (int32_t j = i; j < M; ++j) {
      double s = 0.0;
      for (int32_t k = 0; k < M; ++k) s += c(k, i) * c(k, j);
      work.normal[static_cast<size_t>(i * M + j)] = s;
      work.normal[static_cast<size_t>(j * M + i)] = s;
    }
    double s = 0.0;
    for (int32_t k = 0; k < M; ++k) s += c(k, i) * work.rhs[static_cast<size_t>(k)];
    r[static_cast<size_t>(i)] = s;
  }
  for (int32_t i = 0; i < M; ++i) work.normal[static_cast<size_t>(i * M + i)] *= 1.0 + lambda;
  return Solve(M, work.normal, r, work.b);
}

}  // namespace

void MatchByWavelets(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG, float A[], int32_t N,
                     float DT, BaselineCorrector* corrector, WaveletWork& work) {
  if (N < 3) return;
  const double dt = static_cast<double>(DT);
  const double lowest = kLowestCycles / (static_cast<double>(N) * dt);
  const double highest = kHighestFraction / dt;
  work.entries.clear();
  work.target.clear();
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    const double f = static_cast<double>(fl.FREQ[idx]);
    const double W = static_cast<double>(sp.OMEGA[idx]);
    if (f < lowest || f > highest || !(fl.TSV[idx] > 0.0f)) continue;
    work.entries.push_back(k);
    const double tsv = static_cast<double>(fl.TSV[idx]);
    work.target.push_back(NTARG > 0 ? tsv / (W * W) : tsv / (static_cast<double>(kGravity) * W));
  }
  const auto M = static_cast<int32_t>(work.entries.size());
  if (M == 0) return;
  std::vector<Peak> peaks(static_cast<size_t>(M)), tried(static_cast<size_t>(M));
  std::vector<Wavelet> wavelets(static_cast<size_t>(M));
  std::vector<float> trial(static_cast<size_t>(N));
  double worst = 0.0, lambda = kInitialDamping;
  double misfit = Misfit(sp, work, A, N, DT, peaks, worst);
  for (int32_t pass = 0; pass < kMaxWaveletPasses && worst > kWaveletTolerance; ++pass) {
    for (int32_t j = 0; j < M; ++j) {
      const auto idx = static_cast<size_t>(work.entries[static_cast<size_t>(j)] - 1);
      MakeWavelet(static_cast<double>(sp.OMEGA[idx]), static_cast<double>(sp.DAMP), dt,
                  peaks[static_cast<size_t>(j)].at, N, wavelets[static_cast<size_t>(j)]);
    }
    Sensitivities(sp, peaks, wavelets, DT, work);
    bool accepted = false;
    for (int32_t attempt = 0; attempt < kDampingAttempts && !accepted; ++attempt) {
      if (!DampedStep(M, lambda, work)) return;
      std::copy(A, A + N, trial.begin());
      AddWavelets(wavelets, work.b, trial.data(), N, work.sum);
      if (corrector != nullptr) corrector->Correct(trial.data(), N, DT);
      double trial_worst = 0.0;
      const double trial_misfit = Misfit(sp, work, trial.data(), N, DT, tried, trial_worst);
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

}  // namespace rvtmatch
