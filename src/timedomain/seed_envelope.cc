#include "timedomain/seed_envelope.h"

#include <algorithm>
#include <cmath>

#include "common/mathfns.h"
#include "model/interp.h"
#include "timedomain/cool.h"

namespace rvtmatch {

namespace {

// Mean of A(j)² over the centred window of `half` samples either side,
// shortened at the ends of the record, into E; returns the mean over the
// record.
double MovingMeanSquare(const float A[], int32_t N, int32_t half, double E[]) {
  // Primed with samples 0..half−1, so step j only adds j+half and drops j−half−1: with half = 2
  // and N = 5, j = 3 averages samples 1..4 over 4.
  double window = 0.0, total = 0.0;
  auto sq = [&](int32_t j) { return static_cast<double>(A[j]) * static_cast<double>(A[j]); };
  for (int32_t j = 0; j < std::min(half, N); ++j) window += sq(j);
  for (int32_t j = 0; j < N; ++j) {
    if (j + half < N) window += sq(j + half);
    if (j - half - 1 >= 0) window -= sq(j - half - 1);
    const int32_t first = std::max(j - half, 0), last = std::min(j + half, N - 1);
    // Rounding in the running subtraction can leave a tiny negative, which the caller's square
    // root could turn into NaN.
    E[j] = std::max(window, 0.0) / static_cast<double>(last - first + 1);
    total += sq(j);
  }
  return total / static_cast<double>(N);
}

}  // namespace

void TakeModulusAndPhase(const float THOUT[], TMDATA& tm, float PHCOS[], float PHSIN[],
                         TimeWork& work) {
  float* X = work.X.data();
  for (int32_t j = 0; j < tm.NPT; ++j) {
    X[2 * j] = THOUT[j];
    X[2 * j + 1] = 0.0f;
  }
  COOL(tm.NP2, X, -1.0f, work.twiddles);
  PHCOS[0] = 1.0f;
  PHSIN[0] = 0.0f;
  for (int32_t i = 2; i <= tm.NF; ++i) {
    const float re = X[2 * i - 2];
    const float im = X[2 * i - 1];
    const float R = std::sqrt(re * re + im * im);
    // AMOD starts at bin 2 but the phasors at bin 1: i = 2 reads X[2] and X[3], then fills AMOD[0]
    // and PHCOS[1].
    tm.AMOD[static_cast<size_t>(i - 2)] = R * tm.DT;
    PHCOS[i - 1] = R == 0.0f ? 1.0f : re / R;
    PHSIN[i - 1] = R == 0.0f ? 0.0f : im / R;
  }
}

void ListRecordAmplitudes(const float THOUT[], const TMDATA& tm, int32_t NFREQ, FREQLIST& fl,
                          TimeWork& work, std::vector<float>& modulus) {
  if (tm.NF < 2) return;
  float* X = work.X.data();
  for (int32_t j = 0; j < tm.NPT; ++j) {
    X[2 * j] = THOUT[j];
    X[2 * j + 1] = 0.0f;
  }
  COOL(tm.NP2, X, -1.0f, work.twiddles);
  modulus.assign(static_cast<size_t>(tm.NF - 1), 0.0f);
  for (int32_t i = 2; i <= tm.NF; ++i) {
    const float re = X[2 * i - 2];
    const float im = X[2 * i - 1];
    modulus[static_cast<size_t>(i - 2)] = std::sqrt(re * re + im * im) * tm.DT;
  }
  for (int32_t k = 3; k <= NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    INTERP(tm.FBIN.data(), modulus.data(), tm.NF - 1, fl.FREQ[idx], fl.FAS[idx]);
  }
}

namespace {

int32_t HalfWindow(float DT, float window) {
  return std::max<int32_t>(
      1, static_cast<int32_t>(std::lround(0.5 * static_cast<double>(window / DT))));
}

// Each sample of THOUT multiplied by sqrt((Es + εs)/(Er + εr)), then the
// record scaled back to its own energy; Er is overwritten.
void Reshape(const double Es[], double mean_s, double Er[], double mean_r, float THOUT[],
             int32_t N) {
  const double eps_s = 1e-6 * mean_s, eps_r = 1e-6 * mean_r;
  double after = 0.0;
  for (int32_t j = 0; j < N; ++j) {
    const double a = static_cast<double>(THOUT[j]) * std::sqrt((Es[j] + eps_s) / (Er[j] + eps_r));
    Er[j] = a;
    after += a * a;
  }
  const double keep = after > 0.0 ? std::sqrt(mean_r * static_cast<double>(N) / after) : 1.0;
  for (int32_t j = 0; j < N; ++j) THOUT[j] = static_cast<float>(Er[j] * keep);
}

}  // namespace

SeedEnvelope SeedEnvelopeOf(const float SEED[], int32_t N, float DT, float window) {
  SeedEnvelope e;
  if (N < 1) return e;
  e.half = HalfWindow(DT, window);
  e.mean_square.resize(static_cast<size_t>(N));
  e.mean = MovingMeanSquare(SEED, N, e.half, e.mean_square.data());
  return e;
}

void RestoreSeedEnvelope(const SeedEnvelope& seed, float THOUT[], int32_t N,
                         std::vector<double>& work) {
  if (N < 1 || seed.mean_square.size() != static_cast<size_t>(N)) return;
  if (work.size() < static_cast<size_t>(N)) work.resize(static_cast<size_t>(N));
  const double mean_r = MovingMeanSquare(THOUT, N, seed.half, work.data());
  if (seed.mean == 0.0 || mean_r == 0.0) return;
  Reshape(seed.mean_square.data(), seed.mean, work.data(), mean_r, THOUT, N);
}

void RestoreSeedEnvelope(const float SEED[], float THOUT[], int32_t N, float DT, float window,
                         std::vector<double>& work) {
  RestoreSeedEnvelope(SeedEnvelopeOf(SEED, N, DT, window), THOUT, N, work);
}

}  // namespace rvtmatch
