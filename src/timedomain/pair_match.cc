#include "timedomain/pair_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "common/limits.h"
#include "common/mathfns.h"
#include "model/interp.h"
#include "timedomain/histories.h"
#include "timedomain/response_spectrum.h"
#include "timedomain/seed_envelope.h"
#include "timedomain/spect.h"
#include "timedomain/wavelet_match.h"

namespace rvtmatch {
namespace {

constexpr double kGravity = 981.0;  // cm/s² per g, the program's own value

std::vector<double> Widened(const float A[], int32_t N) {
  return std::vector<double>(A, A + std::max(N, 0));
}

// The value of the spectrum point in the design spectrum's quantity.
double ValueOf(const ResponseSpectrumPoint& p, int32_t NTARG) { return NTARG > 0 ? p.psa : p.psv; }

// The components' seeds prepared (TIME's phase mode) and their own moduli.
void StartFromSeeds(const TdInputs& in, PairComponent& c, const PIDATA& pi, TimeWork& work) {
  TMDATA& tm = *c.tm;
  SetBinFrequencies(in.F1, in.DF, tm);
  float unused_peak = 0.0f;
  TIME(-1, 0.0f, 0, 0.0f, 0, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, unused_peak, work);
  TakeModulusAndPhase(tm.ACC.data(), tm, c.PHCOS, c.PHSIN, work);
}

// The ratios target / RotDnn at the listed oscillators, ordered by
// frequency for the lookup onto the bins; SPRAT of the list receives them.
struct PairRatios {
  std::vector<float> freq, ratio;
};

PairRatios RatiosOf(const SPDATA& sp, FREQLIST& fl, const std::vector<double>& rotd,
                    PairWarnings& warn) {
  std::vector<std::pair<float, float>> points;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    float r = 1.0f;
    if (rotd[idx] > 0.0) {
      r = static_cast<float>(static_cast<double>(fl.TSV[idx]) / rotd[idx]);
    } else if (std::find(warn.zero_response_entries.begin(), warn.zero_response_entries.end(), k) ==
               warn.zero_response_entries.end()) {
      warn.zero_response_entries.push_back(k);
    }
    fl.SPRAT[idx] = r;
    points.emplace_back(fl.FREQ[idx], r);
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  PairRatios out;
  for (const auto& [f, r] : points) {
    out.freq.push_back(f);
    out.ratio.push_back(r);
  }
  return out;
}

// The same correction of both moduli at each bin.
void CorrectBoth(const PairRatios& r, PairComponent& c1, PairComponent& c2) {
  if (r.freq.empty()) return;
  const auto n = static_cast<int32_t>(r.freq.size());
  AscendingLookup lookup(r.freq.data(), r.ratio.data(), n);
  TMDATA& t1 = *c1.tm;
  TMDATA& t2 = *c2.tm;
  for (int32_t k = 0; k < t1.NF; ++k) {
    const auto idx = static_cast<size_t>(k);
    const float g = lookup.Interb(t1.FBIN[idx]);
    t1.AMOD[idx] = t1.AMOD[idx] * g;
    t2.AMOD[idx] = t2.AMOD[idx] * g;
  }
}

void Synthesise(const TdInputs& in, bool last, PairComponent& c, const PIDATA& pi, TimeWork& work,
                BaselineCorrector& corrector) {
  TMDATA& tm = *c.tm;
  if (last) {
    TIME(0, in.FC1, in.NF1, in.FC2, in.NF2, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, c.PKA, work);
  } else {
    TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, c.PKA, work);
  }
  if (in.baseline) {
    const BaselineResult b = corrector.Correct(c.THOUT, tm.NPT, tm.DT);
    if (last) c.baseline = b;
    c.PKA = PeakAbsolute(c.THOUT, tm.NPT);
  }
}

void Reshape(PairComponent& c, const PIDATA& pi, TimeWork& work, std::vector<double>& scratch) {
  TMDATA& tm = *c.tm;
  float peak = 0.0f;
  TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, peak, work);
  RestoreSeedEnvelope(tm.ACC.data(), c.THOUT, tm.NPT, tm.DT, kEnvelopeWindow, scratch);
  TakeModulusAndPhase(c.THOUT, tm, c.PHCOS, c.PHSIN, work);
}

// The wavelet finish: each component towards its own spectrum times
// target / RotDnn, so both move by the pair's ratio.
void FinishByWavelets(const TdInputs& in, RotDKind kind, const SPDATA& sp, const FREQLIST& fl,
                      PairComponent& c1, PairComponent& c2, BaselineCorrector* b1,
                      BaselineCorrector* b2) {
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  WaveletWork w1, w2;
  FREQLIST aim = fl;
  for (int32_t round = 0; round < kPairFinishRounds; ++round) {
    const PairSpectra s = PairSpectraOf(sp, fl, in.NTARG, c1.THOUT, c2.THOUT, N, DT);
    const std::vector<double>& rotd = RotDOfKind(s, kind);
    for (int32_t which = 0; which < 2; ++which) {
      const std::vector<double>& own = which == 0 ? s.comp1 : s.comp2;
      for (int32_t k = 3; k <= sp.NFREQ; ++k) {
        const auto idx = static_cast<size_t>(k - 1);
        const double t = static_cast<double>(fl.TSV[idx]);
        aim.TSV[idx] = rotd[idx] > 0.0 ? static_cast<float>(own[idx] * t / rotd[idx]) : 0.0f;
      }
      PairComponent& c = which == 0 ? c1 : c2;
      MatchByWavelets(sp, aim, in.NTARG, c.THOUT, N, DT, which == 0 ? b1 : b2,
                      which == 0 ? w1 : w2);
    }
  }
  c1.PKA = PeakAbsolute(c1.THOUT, N);
  c2.PKA = PeakAbsolute(c2.THOUT, N);
}

void ScaleResult(double s, BaselineResult& r) {
  r.end_velocity *= s;
  r.end_displacement *= s;
  r.largest_change *= s;
}

// FACTA on the first component, the same factor on the second; then the
// rounding of the records as written.
void NormaliseBoth(const TdInputs& in, PairComponent& c1, PairComponent& c2, PairWarnings& warn) {
  const int32_t N = c1.tm->NPT;
  const float before = c1.PKA;
  if (!NormalizeByFactor(c1.THOUT, N, in.FACTA, in.AMAX, c1.PKA)) warn.zero_peak = true;
  if (before != 0.0f && c1.PKA != before) {
    const float s = c1.PKA / before;
    for (int32_t j = 0; j < N; ++j) c2.THOUT[j] = c2.THOUT[j] * s;
    c2.PKA = PeakAbsolute(c2.THOUT, N);
    ScaleResult(static_cast<double>(s), c1.baseline);
    ScaleResult(static_cast<double>(s), c2.baseline);
  }
  if (in.baseline && in.written_digits > 0) {
    for (PairComponent* c : {&c1, &c2}) {
      RoundWithErrorFeedback(c->THOUT, N, in.written_digits);
      c->PKA = PeakAbsolute(c->THOUT, N);
    }
  }
}

// The Fourier amplitude (g·s) of the record at each listed oscillator,
// DT·|Σ a(j)·exp(−2πi·f·j·DT)| in double.
void FourierAmplitudes(const SPDATA& sp, const float A[], int32_t N, float DT, FREQLIST& fl) {
  const double dt = static_cast<double>(DT);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    const double w = 2.0 * 3.141592653589793 * static_cast<double>(fl.FREQ[idx]) * dt;
    const double cw = std::cos(w), sw = std::sin(w);
    double re = 0.0, im = 0.0, c = 1.0, s = 0.0;
    for (int32_t j = 0; j < N; ++j) {
      const auto a = static_cast<double>(A[j]);
      re += a * c;
      im -= a * s;
      const double cn = c * cw - s * sw;
      s = s * cw + c * sw;
      c = cn;
    }
    fl.FAS[idx] = static_cast<float>(dt * std::hypot(re, im));
  }
}

}  // namespace

PairSpectra PairSpectraOf(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG, const float A1[],
                          const float A2[], int32_t N, float DT) {
  const auto n = static_cast<size_t>(std::max(sp.NFREQ, 0));
  PairSpectra s{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
                std::vector<double>(n)};
  std::vector<SpectrumOscillator> osc;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    osc.push_back(
        {static_cast<double>(fl.FREQ[static_cast<size_t>(k - 1)]), static_cast<double>(sp.DAMP)});
  }
  const std::vector<double> a1 = Widened(A1, N), a2 = Widened(A2, N);
  const std::vector<ResponsePeaks> peaks =
      ResponsePeaksOf(GroundMotion{a1, a2, static_cast<double>(DT)}, osc);
  for (size_t i = 0; i < osc.size(); ++i) {
    const double f = osc[i].freq;
    const size_t idx = i + 2;
    s.rotd50[idx] = ValueOf(SpectrumPointOf(f, peaks[i].rotd50), NTARG);
    s.rotd100[idx] = ValueOf(SpectrumPointOf(f, peaks[i].rotd100), NTARG);
    s.comp1[idx] = ValueOf(SpectrumPointOf(f, peaks[i].x1), NTARG);
    s.comp2[idx] = ValueOf(SpectrumPointOf(f, peaks[i].x2), NTARG);
  }
  return s;
}

const std::vector<double>& RotDOfKind(const PairSpectra& s, RotDKind kind) {
  return kind == RotDKind::kRotD50 ? s.rotd50 : s.rotd100;
}

void PairTimeDomainIteration(const TdInputs& in, RotDKind kind, const SPDATA& sp, FREQLIST& fl,
                             PairComponent& c1, PairComponent& c2, const PIDATA& pi, TimeWork& work,
                             PairWarnings& warn) {
  StartFromSeeds(in, c1, pi, work);
  StartFromSeeds(in, c2, pi, work);
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  BaselineCorrector b1, b2;
  std::vector<double> envelope;
  for (int32_t IT = 1; IT <= in.NIT2 + 1; ++IT) {
    const bool last = IT == in.NIT2 + 1;
    Synthesise(in, last, c1, pi, work, b1);
    Synthesise(in, last, c2, pi, work, b2);
    if (last) {
      if (in.preserve_seed && in.NIT2 != 0) {
        FinishByWavelets(in, kind, sp, fl, c1, c2, in.baseline ? &b1 : nullptr,
                         in.baseline ? &b2 : nullptr);
      }
      NormaliseBoth(in, c1, c2, warn);
    }
    const PairSpectra s = PairSpectraOf(sp, fl, in.NTARG, c1.THOUT, c2.THOUT, N, DT);
    const PairRatios r = RatiosOf(sp, fl, RotDOfKind(s, kind), warn);
    if (last) break;
    CorrectBoth(r, c1, c2);
    if (in.preserve_seed && IT <= in.NIT2 - kPlainPasses) {
      Reshape(c1, pi, work, envelope);
      Reshape(c2, pi, work, envelope);
    }
  }
  SPECT(sp, N, DT, c1.THOUT, fl.PAA.data(), fl.PRV.data());
  FourierAmplitudes(sp, c1.THOUT, N, DT, fl);
}

}  // namespace rvtmatch
