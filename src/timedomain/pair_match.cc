#include "timedomain/pair_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "common/limits.h"
#include "common/mathfns.h"
#include "model/interp.h"
#include "spectrum/response_spectrum.h"
#include "timedomain/histories.h"
#include "timedomain/seed_envelope.h"
#include "timedomain/spect.h"
#include "timedomain/wavelet_match.h"

namespace rvtmatch {
namespace {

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

// The pair's RotDnn in a pass: exact (PairSpectraOf), or estimated from
// the components' own responses (SPECT, single precision) as
// rho·sqrt((S1² + S2²)/2), rho the ratio of the exact RotDnn to that mean
// when it was last taken. The same correction of both components keeps
// their amplitude ratio and so, nearly, rho.
class PairEstimate {
 public:
  explicit PairEstimate(int32_t NFREQ)
      : n_(static_cast<size_t>(std::max(NFREQ, 0))),
        rho_(n_, 1.0),
        rotd_(n_, 0.0),
        paa1_(kMaxFreq),
        prv1_(kMaxFreq),
        paa2_(kMaxFreq),
        prv2_(kMaxFreq) {}

  const std::vector<double>& Update(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG,
                                    RotDKind kind, const PairComponent& c1, const PairComponent& c2,
                                    bool exact) {
    const int32_t N = c1.tm->NPT;
    const float DT = c1.tm->DT;
    SPECT(sp, N, DT, c1.THOUT, paa1_.data(), prv1_.data());
    SPECT(sp, N, DT, c2.THOUT, paa2_.data(), prv2_.data());
    const std::vector<float>& s1 = NTARG > 0 ? paa1_ : prv1_;
    const std::vector<float>& s2 = NTARG > 0 ? paa2_ : prv2_;
    std::vector<double> exact_rotd;
    if (exact)
      exact_rotd = RotDOfKind(PairSpectraOf(sp, fl, NTARG, c1.THOUT, c2.THOUT, N, DT), kind);
    for (size_t i = 2; i < n_; ++i) {
      const double a = static_cast<double>(s1[i]), b = static_cast<double>(s2[i]);
      const double mean = std::sqrt(0.5 * (a * a + b * b));
      if (exact) {
        rho_[i] = mean > 0.0 ? exact_rotd[i] / mean : 1.0;
        rotd_[i] = exact_rotd[i];
      } else {
        rotd_[i] = rho_[i] * mean;
      }
    }
    return rotd_;
  }

 private:
  size_t n_;
  std::vector<double> rho_, rotd_;
  std::vector<float> paa1_, prv1_, paa2_, prv2_;
};

// The same correction of both moduli at each bin.
void CorrectBoth(const PairRatios& r, PairComponent& c1, PairComponent& c2) {
  if (r.freq.empty()) return;
  const auto n = static_cast<int32_t>(r.freq.size());
  AscendingLookup lookup(r.freq.data(), r.ratio.data(), n);
  TMDATA& t1 = *c1.tm;
  TMDATA& t2 = *c2.tm;
  for (int32_t k = 0; k < t1.NF; ++k) {
    const auto idx = static_cast<size_t>(k);
    const float g = lookup.INTERB(t1.FBIN[idx]);
    t1.AMOD[idx] = t1.AMOD[idx] * g;
    t2.AMOD[idx] = t2.AMOD[idx] * g;
  }
}

void Synthesise(const TdInputs& in, const TreatmentChoice& treat, bool last, PairComponent& c,
                const PIDATA& pi, TimeWork& work, BaselineCorrector& corrector) {
  TMDATA& tm = *c.tm;
  if (last) {
    TIME(0, in.FC1, in.NF1, in.FC2, in.NF2, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, c.PKA, work);
  } else {
    TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, c.PKA, work);
  }
  if (treat.baseline) {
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

// The table a component is finished towards: at each listed oscillator (in
// ascending frequency) the target times the component's share of the
// pair's RotDnn, own / RotDnn, so that both components move by the pair's
// ratio and keep their amplitude ratio.
struct ComponentAim {
  std::vector<float> freq, value;
};

// The grid of the shares: kShareGridPerDecade points a decade, evenly in
// ln f, over the listed oscillators' range, both ends included.
std::vector<double> ShareGrid(const SPDATA& sp, const FREQLIST& fl) {
  double lo = 0.0, hi = 0.0;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto f = static_cast<double>(fl.FREQ[static_cast<size_t>(k - 1)]);
    lo = k == 3 ? f : std::min(lo, f);
    hi = k == 3 ? f : std::max(hi, f);
  }
  std::vector<double> grid;
  if (!(lo > 0.0)) return grid;
  for (int32_t i = 0;; ++i) {
    const double f = lo * std::pow(10.0, i / kShareGridPerDecade);
    if (f >= hi * (1.0 - 1e-9)) break;
    grid.push_back(f);
  }
  grid.push_back(hi);
  return grid;
}

ComponentAim AimOf(const DesignSpectrum& design, const std::vector<double>& grid,
                   const std::vector<double>& own, const std::vector<double>& rotd) {
  ComponentAim aim;
  for (size_t i = 0; i < grid.size(); ++i) {
    const auto f = static_cast<float>(grid[i]);
    if (!aim.freq.empty() && f <= aim.freq.back()) continue;
    float target = 0.0f;
    INTERP(design.freq, design.value, design.points, f, target);
    const double share = rotd[i] > 0.0 ? own[i] / rotd[i] : 0.0;
    aim.freq.push_back(f);
    aim.value.push_back(static_cast<float>(static_cast<double>(target) * share));
  }
  return aim;
}

// The wavelet finish on the dense grid, kPairFinishRounds rounds, each
// with the components' shares taken anew from the pair.
void FinishByWavelets(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind,
                      const SPDATA& sp, const FREQLIST& fl, PairComponent& c1, PairComponent& c2,
                      BaselineCorrector* b1, BaselineCorrector* b2) {
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  WaveletWork w1, w2;
  const std::vector<double> grid = ShareGrid(sp, fl);
  for (int32_t round = 0; round < kPairFinishRounds; ++round) {
    const PairSpectra s = PairSpectraAt(grid, sp.DAMP, in.NTARG, c1.THOUT, c2.THOUT, N, DT);
    const std::vector<double>& rotd = RotDOfKind(s, kind);
    for (int32_t which = 0; which < 2; ++which) {
      const ComponentAim aim = AimOf(treat.design, grid, which == 0 ? s.comp1 : s.comp2, rotd);
      if (aim.freq.empty()) continue;
      const DesignSpectrum design{aim.freq.data(), aim.value.data(),
                                  static_cast<int32_t>(aim.freq.size())};
      PairComponent& c = which == 0 ? c1 : c2;
      MatchDenseByWavelets(sp, fl, design, treat.aim, in.NTARG, c.THOUT, N, DT,
                           which == 0 ? b1 : b2, which == 0 ? w1 : w2);
    }
  }
  c1.PKA = PeakAbsolute(c1.THOUT, N);
  c2.PKA = PeakAbsolute(c2.THOUT, N);
}

// The last common correction: both records' moduli times the same ratio
// aim / RotDnn on the share grid, each resynthesised on its own phase and
// baseline-corrected when asked.
void CorrectTogether(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind,
                     const SPDATA& sp, const FREQLIST& fl, PairComponent& c1, PairComponent& c2,
                     BaselineCorrector* b1, BaselineCorrector* b2, const PIDATA& pi,
                     TimeWork& work) {
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  const std::vector<double> grid = ShareGrid(sp, fl);
  if (grid.empty()) return;
  const PairSpectra s = PairSpectraAt(grid, sp.DAMP, in.NTARG, c1.THOUT, c2.THOUT, N, DT);
  const std::vector<double>& rotd = RotDOfKind(s, kind);
  PairRatios r;
  for (size_t i = 0; i < grid.size(); ++i) {
    const auto f = static_cast<float>(grid[i]);
    if (!r.freq.empty() && f <= r.freq.back()) continue;
    float target = 0.0f;
    INTERP(treat.design.freq, treat.design.value, treat.design.points, f, target);
    r.freq.push_back(f);
    r.ratio.push_back(rotd[i] > 0.0
                          ? static_cast<float>(static_cast<double>(target) *
                                               static_cast<double>(treat.aim.level) / rotd[i])
                          : 1.0f);
  }
  for (PairComponent* c : {&c1, &c2}) {
    TakeModulusAndPhase(c->THOUT, *c->tm, c->PHCOS, c->PHSIN, work);
  }
  CorrectBoth(r, c1, c2);
  for (PairComponent* c : {&c1, &c2}) {
    TIME(0, 0.0f, 0, 0.0f, 0, *c->tm, pi, c->PHCOS, c->PHSIN, c->THOUT, c->PKA, work);
    BaselineCorrector* b = c == &c1 ? b1 : b2;
    if (b != nullptr) {
      c->baseline = b->Correct(c->THOUT, N, DT);
      c->PKA = PeakAbsolute(c->THOUT, N);
    }
  }
}

void ScaleResult(double s, BaselineResult& r) {
  r.end_velocity *= s;
  r.end_displacement *= s;
  r.largest_change *= s;
}

// FACTA on the first component, the same factor on the second; then the
// rounding of the records as written.
void NormaliseBoth(const TdInputs& in, const TreatmentChoice& treat, PairComponent& c1,
                   PairComponent& c2, PairWarnings& warn) {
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
  if (treat.baseline && treat.written_digits > 0) {
    for (PairComponent* c : {&c1, &c2}) {
      RoundWithErrorFeedback(c->THOUT, N, treat.written_digits);
      c->PKA = PeakAbsolute(c->THOUT, N);
    }
  }
}

}  // namespace

PairSpectra PairSpectraAt(const std::vector<double>& freqs, float damping, int32_t NTARG,
                          const float A1[], const float A2[], int32_t N, float DT) {
  std::vector<SpectrumOscillator> osc;
  osc.reserve(freqs.size());
  for (const double f : freqs) osc.push_back({f, static_cast<double>(damping)});
  const std::vector<double> a1 = Widened(A1, N), a2 = Widened(A2, N);
  const std::vector<ResponsePeaks> peaks =
      ResponsePeaksOf(GroundMotion{a1, a2, static_cast<double>(DT)}, osc);
  const size_t n = freqs.size();
  PairSpectra s{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
                std::vector<double>(n)};
  for (size_t i = 0; i < n; ++i) {
    const double f = freqs[i];
    s.rotd50[i] = ValueOf(SpectrumPointOf(f, peaks[i].rotd50), NTARG);
    s.rotd100[i] = ValueOf(SpectrumPointOf(f, peaks[i].rotd100), NTARG);
    s.comp1[i] = ValueOf(SpectrumPointOf(f, peaks[i].x1), NTARG);
    s.comp2[i] = ValueOf(SpectrumPointOf(f, peaks[i].x2), NTARG);
  }
  return s;
}

PairSpectra PairSpectraOf(const SPDATA& sp, const FREQLIST& fl, int32_t NTARG, const float A1[],
                          const float A2[], int32_t N, float DT) {
  std::vector<double> freqs(2, 1.0);  // entries 1 and 2 are not oscillators
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    freqs.push_back(static_cast<double>(fl.FREQ[static_cast<size_t>(k - 1)]));
  }
  if (sp.NFREQ < 2) freqs.clear();
  PairSpectra s = PairSpectraAt(freqs, sp.DAMP, NTARG, A1, A2, N, DT);
  for (std::vector<double>* v : {&s.rotd50, &s.rotd100, &s.comp1, &s.comp2}) {
    for (size_t i = 0; i < v->size() && i < 2; ++i) (*v)[i] = 0.0;
  }
  return s;
}

const std::vector<double>& RotDOfKind(const PairSpectra& s, RotDKind kind) {
  return kind == RotDKind::kRotD50 ? s.rotd50 : s.rotd100;
}

void PairTimeDomainIteration(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind,
                             const SPDATA& sp, FREQLIST& fl, PairComponent& c1, PairComponent& c2,
                             const PIDATA& pi, TimeWork& work, PairWarnings& warn) {
  StartFromSeeds(in, c1, pi, work);
  StartFromSeeds(in, c2, pi, work);
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  BaselineCorrector b1, b2;
  std::vector<double> envelope;
  PairEstimate estimate(sp.NFREQ);
  for (int32_t IT = 1; IT <= in.NIT2 + 1; ++IT) {
    const bool last = IT == in.NIT2 + 1;
    Synthesise(in, treat, last, c1, pi, work, b1);
    Synthesise(in, treat, last, c2, pi, work, b2);
    if (last) {
      if (treat.preserve_seed && in.NIT2 != 0) {
        FinishByWavelets(in, treat, kind, sp, fl, c1, c2, treat.baseline ? &b1 : nullptr,
                         treat.baseline ? &b2 : nullptr);
        if (kCorrectTogether) {
          CorrectTogether(in, treat, kind, sp, fl, c1, c2, treat.baseline ? &b1 : nullptr,
                          treat.baseline ? &b2 : nullptr, pi, work);
        }
      }
      NormaliseBoth(in, treat, c1, c2, warn);
    }
    // The exact RotDnn in the first pass, the last two and the output;
    // between them the components' own responses with the last exact
    // ratio of RotDnn to their quadratic mean.
    const bool exact = IT == 1 || IT >= in.NIT2;
    const std::vector<double>& rotd = estimate.Update(sp, fl, in.NTARG, kind, c1, c2, exact);
    const PairRatios r = RatiosOf(sp, fl, rotd, warn);
    if (last) break;
    CorrectBoth(r, c1, c2);
    if (treat.preserve_seed && IT <= in.NIT2 - kPlainPasses) {
      Reshape(c1, pi, work, envelope);
      Reshape(c2, pi, work, envelope);
    }
  }
  SPECT(sp, N, DT, c1.THOUT, fl.PAA.data(), fl.PRV.data());
  std::vector<float> modulus;
  ListRecordAmplitudes(c1.THOUT, *c1.tm, sp.NFREQ, fl, work, modulus);
}

}  // namespace rvtmatch
