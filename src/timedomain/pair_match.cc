#include "timedomain/pair_match.h"

#include <algorithm>
#include <cmath>
#include <span>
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

// The frequencies of list entries 1..NFREQ, 1 Hz for the first two (they
// are not oscillators), none for a list of fewer than two entries.
std::vector<double> ListedFrequencies(const SPDATA& sp, const FREQLIST& fl) {
  std::vector<double> freqs(2, 1.0);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    freqs.push_back(static_cast<double>(fl.FREQ[static_cast<size_t>(k - 1)]));
  }
  if (sp.NFREQ < 2) freqs.clear();
  return freqs;
}

// The peaks of each oscillator under the pair on the engine's lanes
// (ResponsePeaksOf): each component's, and either RotD50 and RotD100 over
// the 180 angles or, for a correction of the match, RotD100 as the largest
// radius.
std::vector<ResponsePeaks> PairPeaksOf(const std::vector<double>& A1, const std::vector<double>& A2,
                                       double dt,
                                       const std::vector<SpectrumOscillator>& oscillators,
                                       PairWatch watch) {
  const size_t n = std::min(A1.size(), A2.size());
  return ResponsePeaksOf(GroundMotion{std::span<const double>(A1.data(), n),
                                      std::span<const double>(A2.data(), n), dt},
                         oscillators, watch);
}

// The pair's spectra at the frequencies given, for a correction of the
// match: RotD100 as the largest radius, a small part of the work of the
// rotated peaks; RotD50 needs those (PairSpectraAt).
PairSpectra CorrectionSpectraAt(const std::vector<double>& freqs, float damping, int32_t NTARG,
                                RotDKind kind, const float A1[], const float A2[], int32_t N,
                                float DT) {
  if (kind == RotDKind::kRotD50) return PairSpectraAt(freqs, damping, NTARG, A1, A2, N, DT);
  std::vector<SpectrumOscillator> osc;
  osc.reserve(freqs.size());
  for (const double f : freqs) osc.push_back({f, static_cast<double>(damping)});
  const std::vector<ResponsePeaks> peaks =
      PairPeaksOf(Widened(A1, N), Widened(A2, N), static_cast<double>(DT), osc, PairWatch::kRadius);
  const size_t n = freqs.size();
  PairSpectra s{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
                std::vector<double>(n)};
  for (size_t i = 0; i < n; ++i) {
    const double f = freqs[i];
    s.rotd100[i] = ValueOf(SpectrumPointOf(f, peaks[i].rotd100), NTARG);
    s.comp1[i] = ValueOf(SpectrumPointOf(f, peaks[i].x1), NTARG);
    s.comp2[i] = ValueOf(SpectrumPointOf(f, peaks[i].x2), NTARG);
  }
  return s;
}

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
// rho·sqrt((S1² + S2²)/2), rho the ratio of the exact RotDnn to that mean,
// first the seed pair's, then the record's whenever it is taken exactly.
// The same correction of both components keeps their amplitude ratio and
// so, nearly, rho.
class PairEstimate {
 public:
  PairEstimate(int32_t NFREQ, RotDKind kind, const PairSpectra& seed)
      : n_(static_cast<size_t>(std::max(NFREQ, 0))),
        kind_(kind),
        rho_(n_, 1.0),
        rotd_(n_, 0.0),
        paa1_(kMaxFreq),
        prv1_(kMaxFreq),
        paa2_(kMaxFreq),
        prv2_(kMaxFreq) {
    const std::vector<double>& rotd = RotDOfKind(seed, kind);
    for (size_t i = 2; i < n_ && i < rotd.size(); ++i) {
      const double mean =
          std::sqrt(0.5 * (seed.comp1[i] * seed.comp1[i] + seed.comp2[i] * seed.comp2[i]));
      if (mean > 0.0 && rotd[i] > 0.0) rho_[i] = rotd[i] / mean;
    }
  }

  // The estimate from the components' own responses.
  const std::vector<double>& Estimate(const SPDATA& sp, int32_t NTARG, const PairComponent& c1,
                                      const PairComponent& c2) {
    TakeOwnResponses(sp, c1, c2);
    const std::vector<float>& s1 = Own(NTARG, 1);
    const std::vector<float>& s2 = Own(NTARG, 2);
    for (size_t i = 2; i < n_; ++i) rotd_[i] = rho_[i] * MeanOf(s1[i], s2[i]);
    return rotd_;
  }

  // The RotDnn measured on the records (`measured`, at the listed
  // oscillators), rho renewed from it.
  const std::vector<double>& Measured(const SPDATA& sp, int32_t NTARG, const PairComponent& c1,
                                      const PairComponent& c2, const PairSpectra& measured) {
    TakeOwnResponses(sp, c1, c2);
    const std::vector<double>& rotd = RotDOfKind(measured, kind_);
    const std::vector<float>& s1 = Own(NTARG, 1);
    const std::vector<float>& s2 = Own(NTARG, 2);
    for (size_t i = 2; i < n_ && i < rotd.size(); ++i) {
      const double mean = MeanOf(s1[i], s2[i]);
      rho_[i] = mean > 0.0 ? rotd[i] / mean : 1.0;
      rotd_[i] = rotd[i];
    }
    return rotd_;
  }

  // Each component's own spectrum at the listed oscillators, from the last
  // estimate or exact take (1 or 2).
  const std::vector<float>& Own(int32_t NTARG, int32_t which) const {
    if (which == 1) return NTARG > 0 ? paa1_ : prv1_;
    return NTARG > 0 ? paa2_ : prv2_;
  }

 private:
  static double MeanOf(float a, float b) {
    const double x = static_cast<double>(a), y = static_cast<double>(b);
    return std::sqrt(0.5 * (x * x + y * y));
  }

  void TakeOwnResponses(const SPDATA& sp, const PairComponent& c1, const PairComponent& c2) {
    const int32_t N = c1.tm->NPT;
    const float DT = c1.tm->DT;
    SPECT(sp, N, DT, c1.THOUT, paa1_.data(), prv1_.data());
    SPECT(sp, N, DT, c2.THOUT, paa2_.data(), prv2_.data());
  }

  size_t n_;
  RotDKind kind_;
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

void Reshape(PairComponent& c, const SeedEnvelope& seed, const PIDATA& pi, TimeWork& work,
             std::vector<double>& scratch) {
  TMDATA& tm = *c.tm;
  float peak = 0.0f;
  TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, peak, work);
  RestoreSeedEnvelope(seed, c.THOUT, tm.NPT, scratch);
  TakeModulusAndPhase(c.THOUT, tm, c.PHCOS, c.PHSIN, work);
}

// The table a component is finished towards: at each point of the share
// grid the target times the component's share of the pair's RotDnn,
// own / RotDnn, so that both components move by the pair's ratio and keep
// their amplitude ratio.
struct ComponentAim {
  std::vector<float> freq, value;
};

// The share grid: kShareGridPerDecade points a decade, evenly in ln f,
// over the listed oscillators' range up to the Nyquist frequency (the
// record has no bins above it for a correction to change), both ends
// included.
std::vector<double> ShareGrid(const SPDATA& sp, const FREQLIST& fl, float DT) {
  double lo = 0.0, hi = 0.0;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto f = static_cast<double>(fl.FREQ[static_cast<size_t>(k - 1)]);
    lo = k == 3 ? f : std::min(lo, f);
    hi = k == 3 ? f : std::max(hi, f);
  }
  hi = std::min(hi, 0.5 / static_cast<double>(DT));
  std::vector<double> grid;
  if (!(lo > 0.0) || !(hi > lo)) return grid;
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

// The wavelet finish on the dense grid, each component once towards the
// target times its share of the pair's RotDnn on the share grid (`s`, the
// pair's spectra there).
void FinishByWavelets(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind,
                      const std::vector<double>& grid, const PairSpectra& s, const SPDATA& sp,
                      const FREQLIST& fl, PairComponent& c1, PairComponent& c2,
                      BaselineCorrector* b1, BaselineCorrector* b2) {
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  const std::vector<double>& rotd = RotDOfKind(s, kind);
  WaveletWork w;
  for (int32_t which = 1; which <= 2; ++which) {
    const ComponentAim aim = AimOf(treat.design, grid, which == 1 ? s.comp1 : s.comp2, rotd);
    if (aim.freq.empty()) continue;
    const DesignSpectrum design{aim.freq.data(), aim.value.data(),
                                static_cast<int32_t>(aim.freq.size())};
    PairComponent& c = which == 1 ? c1 : c2;
    MatchDenseByWavelets(sp, fl, design, treat.aim, in.NTARG, c.THOUT, N, DT, which == 1 ? b1 : b2,
                         w);
  }
  c1.PKA = PeakAbsolute(c1.THOUT, N);
  c2.PKA = PeakAbsolute(c2.THOUT, N);
}

// The pair's RotDnn on the share grid for the common corrections, measured
// anew each round (CorrectionSpectraAt: the largest radius on the engine's
// lanes costs about what the two components' own spectra would).
class GridMeasure {
 public:
  GridMeasure(std::vector<double> grid, float damping, int32_t NTARG, RotDKind kind)
      : grid_(std::move(grid)), damping_(damping), NTARG_(NTARG), kind_(kind) {}

  const std::vector<double>& grid() const { return grid_; }

  // Measures the pair; `spectra` receives its spectra on the grid.
  const std::vector<double>& Measure(const PairComponent& c1, const PairComponent& c2,
                                     PairSpectra& spectra) const {
    spectra = CorrectionSpectraAt(grid_, damping_, NTARG_, kind_, c1.THOUT, c2.THOUT, c1.tm->NPT,
                                  c1.tm->DT);
    return RotDOfKind(spectra, kind_);
  }

 private:
  std::vector<double> grid_;
  float damping_;
  int32_t NTARG_;
  RotDKind kind_;
};

// What the common corrections remember of each point of the share grid:
// RotDnn and the gain of the previous round, and the response s of RotDnn
// to a gain (kLiftFrom).
struct LiftMemory {
  std::vector<double> rotd, gain, response;
};

// The gain of one point from its ratio aim / RotDnn: the ratio itself, or
// where it exceeds kLiftFrom the ratio to the power 1/s.
double GainOf(double ratio, double rotd, size_t i, LiftMemory& m) {
  const double last = std::log(m.gain[i]);
  if (m.rotd[i] > 0.0 && last > kLiftMeasuredAbove) {
    m.response[i] = std::clamp(std::log(rotd / m.rotd[i]) / last, kLeastResponse, 1.0);
  }
  double g = ratio;
  if (g > kLiftFrom) {
    g = std::pow(g, 1.0 / m.response[i]);
  } else {
    m.response[i] = 1.0;
  }
  g = std::clamp(g, kSmallestGain, kLargestGain);
  m.rotd[i] = rotd;
  m.gain[i] = g;
  return g;
}

// A common correction: both records' moduli times the same gain from
// aim / RotDnn on the share grid (GainOf), each resynthesised on its own
// phase and baseline-corrected when asked.
void CorrectTogether(const TreatmentChoice& treat, const std::vector<double>& grid,
                     const std::vector<double>& rotd, LiftMemory& lift, PairComponent& c1,
                     PairComponent& c2, BaselineCorrector* b1, BaselineCorrector* b2,
                     const PIDATA& pi, TimeWork& work) {
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  if (lift.response.size() != grid.size()) {
    lift = LiftMemory{std::vector<double>(grid.size(), 0.0), std::vector<double>(grid.size(), 1.0),
                      std::vector<double>(grid.size(), 1.0)};
  }
  PairRatios r;
  for (size_t i = 0; i < grid.size(); ++i) {
    const auto f = static_cast<float>(grid[i]);
    if (!r.freq.empty() && f <= r.freq.back()) continue;
    float target = 0.0f;
    INTERP(treat.design.freq, treat.design.value, treat.design.points, f, target);
    r.freq.push_back(f);
    if (!(rotd[i] > 0.0)) {
      r.ratio.push_back(1.0f);
      continue;
    }
    const double ratio =
        static_cast<double>(target) * static_cast<double>(treat.aim.level) / rotd[i];
    r.ratio.push_back(static_cast<float>(GainOf(ratio, rotd[i], i, lift)));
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

// The finish of the output records: the wavelets of each component
// towards its share, then kTogetherRounds common corrections, each on
// RotDnn measured anew.
void FinishPair(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind, const SPDATA& sp,
                const FREQLIST& fl, PairComponent& c1, PairComponent& c2, BaselineCorrector* b1,
                BaselineCorrector* b2, const PIDATA& pi, TimeWork& work) {
  GridMeasure measure(ShareGrid(sp, fl, c1.tm->DT), sp.DAMP, in.NTARG, kind);
  if (measure.grid().empty()) return;
  PairSpectra s;
  measure.Measure(c1, c2, s);
  FinishByWavelets(in, treat, kind, measure.grid(), s, sp, fl, c1, c2, b1, b2);
  LiftMemory lift;
  for (int32_t round = 0; round < kTogetherRounds; ++round) {
    CorrectTogether(treat, measure.grid(), measure.Measure(c1, c2, s), lift, c1, c2, b1, b2, pi,
                    work);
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
      PairPeaksOf(a1, a2, static_cast<double>(DT), osc, PairWatch::kRotated);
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
  PairSpectra s = PairSpectraAt(ListedFrequencies(sp, fl), sp.DAMP, NTARG, A1, A2, N, DT);
  for (std::vector<double>* v : {&s.rotd50, &s.rotd100, &s.comp1, &s.comp2}) {
    for (size_t i = 0; i < v->size() && i < 2; ++i) (*v)[i] = 0.0;
  }
  return s;
}

const std::vector<double>& RotDOfKind(const PairSpectra& s, RotDKind kind) {
  return kind == RotDKind::kRotD50 ? s.rotd50 : s.rotd100;
}

void PairTimeDomainIteration(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind,
                             const SPDATA& sp, FREQLIST& fl, const PairSpectra& seed,
                             PairComponent& c1, PairComponent& c2, const PIDATA& pi, TimeWork& work,
                             PairSpectra& out, PairWarnings& warn) {
  StartFromSeeds(in, c1, pi, work);
  StartFromSeeds(in, c2, pi, work);
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
  BaselineCorrector b1, b2;
  BaselineCorrector* const r1 = treat.baseline ? &b1 : nullptr;
  BaselineCorrector* const r2 = treat.baseline ? &b2 : nullptr;
  std::vector<double> envelope;
  // The seeds' side of the reshaping, formed once for all the passes.
  SeedEnvelope seed1, seed2;
  if (treat.preserve_seed) {
    seed1 = SeedEnvelopeOf(c1.tm->ACC.data(), N, DT, kEnvelopeWindow);
    seed2 = SeedEnvelopeOf(c2.tm->ACC.data(), N, DT, kEnvelopeWindow);
  }
  PairEstimate estimate(sp.NFREQ, kind, seed);
  for (int32_t IT = 1; IT <= in.NIT2 + 1; ++IT) {
    const bool last = IT == in.NIT2 + 1;
    Synthesise(in, treat, last, c1, pi, work, b1);
    Synthesise(in, treat, last, c2, pi, work, b2);
    if (last) {
      if (treat.preserve_seed && in.NIT2 != 0) {
        FinishPair(in, treat, kind, sp, fl, c1, c2, r1, r2, pi, work);
      }
      NormaliseBoth(in, treat, c1, c2, warn);
    }
    // The exact RotDnn of the records written; in the pass before, RotDnn
    // for the correction (CorrectionSpectraAt), which renews the estimate's
    // ratio; in the others the estimate from the components' own responses.
    PairSpectra measured;
    if (last) {
      out = PairSpectraOf(sp, fl, in.NTARG, c1.THOUT, c2.THOUT, N, DT);
    } else if (IT == in.NIT2) {
      measured = CorrectionSpectraAt(ListedFrequencies(sp, fl), sp.DAMP, in.NTARG, kind, c1.THOUT,
                                     c2.THOUT, N, DT);
    }
    const std::vector<double>& rotd =
        last || IT == in.NIT2 ? estimate.Measured(sp, in.NTARG, c1, c2, last ? out : measured)
                              : estimate.Estimate(sp, in.NTARG, c1, c2);
    const PairRatios r = RatiosOf(sp, fl, rotd, warn);
    if (last) break;
    CorrectBoth(r, c1, c2);
    if (treat.preserve_seed && IT <= in.NIT2 - kPlainPasses) {
      Reshape(c1, seed1, pi, work, envelope);
      Reshape(c2, seed2, pi, work, envelope);
    }
  }
  SPECT(sp, N, DT, c1.THOUT, fl.PAA.data(), fl.PRV.data());
  std::vector<float> modulus;
  ListRecordAmplitudes(c1.THOUT, *c1.tm, sp.NFREQ, fl, work, modulus);
}

}  // namespace rvtmatch
