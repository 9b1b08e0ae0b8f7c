#include "timedomain/pair_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "common/limits.h"
#include "common/mathfns.h"
#include "model/interp.h"
#include "oscillator/setup.h"
#include "oscillator/transition.h"
#include "spectrum/response_spectrum.h"
#include "spectrum/rotd.h"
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

// Oscillators stepped together (kBatch of one sub-step count), so that the
// steps of one do not wait on the last step of another; and the points of
// largest radius whose rotated peaks bound the rest (kLeadingPoints).
constexpr int32_t kBatch = 4;
constexpr size_t kLeadingPoints = 16;

// The responses of a batch of oscillators to the pair, each step and
// sub-step: x1, x2 (kept when rotated peaks are wanted), the peaks of each
// component and the largest x1² + x2².
struct BatchResponses {
  ResponsePeaks peaks[kBatch];
  double radius2[kBatch] = {};
  std::vector<double> x1[kBatch], x2[kBatch];
};

// The exact oscillator of response_spectrum.h (the same constants,
// sub-steps and order of operations, so the same x to the bit) over both
// components, for the oscillators `at` of `oscillators` (one sub-step
// count).
void StepBatch(const std::vector<double>& A1, const std::vector<double>& A2, double dt,
               const std::vector<SpectrumOscillator>& oscillators, const size_t (&at)[kBatch],
               bool keep, BatchResponses& r) {
  const auto NS1 = static_cast<int32_t>(std::min(A1.size(), A2.size())) - 1;
  TransitionSetup o[kBatch];
  for (int32_t b = 0; b < kBatch; ++b) {
    o[b] = SetUpTransition(dt, oscillators[at[b]].freq, oscillators[at[b]].damping);
  }
  const int32_t NSUB = o[0].NSUB;
  const double fsub = static_cast<double>(NSUB);
  const size_t steps = static_cast<size_t>(std::max(NS1, 0)) * static_cast<size_t>(NSUB);
  for (int32_t b = 0; b < kBatch && keep; ++b) r.x1[b].resize(steps), r.x2[b].resize(steps);
  double x1[kBatch] = {}, v1[kBatch] = {}, x2[kBatch] = {}, v2[kBatch] = {};
  size_t n = 0;
  for (int32_t i = 0; i < NS1; ++i) {
    const auto t = static_cast<size_t>(i);
    const double da1 = (A1[t + 1] - A1[t]) / fsub, da2 = (A2[t + 1] - A2[t]) / fsub;
    double a1 = A1[t], a2 = A2[t];
    for (int32_t j = 0; j < NSUB; ++j, ++n) {
      for (int32_t b = 0; b < kBatch; ++b) {
        AdvanceTransition(o[b].k, a1, da1, x1[b], v1[b]);
        AdvanceTransition(o[b].k, a2, da2, x2[b], v2[b]);
        r.peaks[b].x1 = std::max(r.peaks[b].x1, std::fabs(x1[b]));
        r.peaks[b].x2 = std::max(r.peaks[b].x2, std::fabs(x2[b]));
        r.radius2[b] = std::max(r.radius2[b], x1[b] * x1[b] + x2[b] * x2[b]);
      }
      for (int32_t b = 0; b < kBatch && keep; ++b) r.x1[b][n] = x1[b], r.x2[b][n] = x2[b];
      a1 = a1 + da1;
      a2 = a2 + da2;
    }
  }
  for (int32_t b = 0; b < kBatch; ++b) {
    r.peaks[b].finite = std::isfinite(x1[b]) && std::isfinite(v1[b]) && std::isfinite(x2[b]) &&
                        std::isfinite(v2[b]);
  }
}

// RotD50 and RotD100 over the 180 angles of rotd.h from the kept
// responses: the points of largest radius first, whose peaks let every
// point that cannot raise a rotated peak be skipped (ObserveRotated's
// rule), then every point in order. The peaks are the maxima over the same
// values as a pass over every point, so the same to the bit.
RotD RotatedFrom(const RotationTable& rot, const std::vector<double>& x1,
                 const std::vector<double>& x2, std::vector<size_t>& order) {
  RotatedPeaks p;
  order.resize(x1.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const size_t lead = std::min(kLeadingPoints, order.size());
  const auto radius2 = [&](size_t i) { return x1[i] * x1[i] + x2[i] * x2[i]; };
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(lead), order.end(),
                   [&](size_t a, size_t b) { return radius2(a) > radius2(b); });
  for (size_t i = 0; i < lead; ++i) RaiseRotatedPeaks(rot, x1[order[i]], x2[order[i]], p);
  for (size_t i = 0; i < x1.size(); ++i) ObserveRotated(rot, x1[i], x2[i], p);
  return RotDOf(p);
}

// The peaks of each oscillator under the pair: each component's, and either
// the RotD50 and RotD100 over the 180 angles (rotated) or, for a
// correction of the match, RotD100 as the largest radius sqrt(x1² + x2²),
// the RotD100 of every angle (the 180 angles reach cos(0.5°) of it or more,
// a difference of 4e-5 at most).
std::vector<ResponsePeaks> PairPeaksOf(const std::vector<double>& A1, const std::vector<double>& A2,
                                       double dt,
                                       const std::vector<SpectrumOscillator>& oscillators,
                                       bool rotated) {
  std::vector<size_t> order(oscillators.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const auto nsub = [&](size_t i) {
    return SubStepsOf(dt, 1.0 / oscillators[i].freq, kMaxRecordSubSteps);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return nsub(a) < nsub(b); });
  std::vector<ResponsePeaks> peaks(oscillators.size());
  const RotationTable rot = MakeRotationTable();
  BatchResponses r;
  std::vector<size_t> scratch;
  for (size_t first = 0; first < order.size();) {
    size_t at[kBatch];
    int32_t members = 0;
    for (; members < kBatch && first + static_cast<size_t>(members) < order.size() &&
           nsub(order[first + static_cast<size_t>(members)]) == nsub(order[first]);
         ++members) {
      at[members] = order[first + static_cast<size_t>(members)];
    }
    for (int32_t b = members; b < kBatch; ++b) at[b] = at[members - 1];
    r = BatchResponses{};
    StepBatch(A1, A2, dt, oscillators, at, rotated, r);
    for (int32_t b = 0; b < members; ++b) {
      ResponsePeaks& p = peaks[at[b]];
      p = r.peaks[b];
      if (rotated) {
        const RotD d = RotatedFrom(rot, r.x1[b], r.x2[b], scratch);
        p.rotd50 = d.rotd50;
        p.rotd100 = d.rotd100;
      } else {
        p.rotd100 = std::sqrt(r.radius2[b]);
      }
    }
    first += static_cast<size_t>(members);
  }
  return peaks;
}

// The pair's spectra at the frequencies given, for a correction of the
// match: RotD100 as the largest radius (RadiusPeaksOf), a tenth of the work
// of the rotated peaks; RotD50 needs those (PairSpectraAt).
PairSpectra CorrectionSpectraAt(const std::vector<double>& freqs, float damping, int32_t NTARG,
                                RotDKind kind, const float A1[], const float A2[], int32_t N,
                                float DT) {
  if (kind == RotDKind::kRotD50) return PairSpectraAt(freqs, damping, NTARG, A1, A2, N, DT);
  std::vector<SpectrumOscillator> osc;
  osc.reserve(freqs.size());
  for (const double f : freqs) osc.push_back({f, static_cast<double>(damping)});
  const std::vector<ResponsePeaks> peaks =
      PairPeaksOf(Widened(A1, N), Widened(A2, N), static_cast<double>(DT), osc, false);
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

void Reshape(PairComponent& c, const PIDATA& pi, TimeWork& work, std::vector<double>& scratch) {
  TMDATA& tm = *c.tm;
  float peak = 0.0f;
  TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, c.PHCOS, c.PHSIN, c.THOUT, peak, work);
  RestoreSeedEnvelope(tm.ACC.data(), c.THOUT, tm.NPT, tm.DT, kEnvelopeWindow, scratch);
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

// The pair's RotDnn on the share grid for the common corrections:
// measured (CorrectionSpectraAt), or estimated as rho·sqrt((S1² + S2²)/2)
// from each component's own spectrum on the grid (ResponsePeaksOf of one
// record: the vector lanes without the rotated peaks, a small part of the
// work), rho the ratio of RotDnn to that mean when last measured, which the
// same correction of both nearly keeps.
class GridMeasure {
 public:
  GridMeasure(std::vector<double> grid, float damping, int32_t NTARG, RotDKind kind)
      : grid_(std::move(grid)),
        damping_(damping),
        NTARG_(NTARG),
        kind_(kind),
        rho_(grid_.size(), 1.0),
        rotd_(grid_.size(), 0.0) {
    osc_.reserve(grid_.size());
    for (const double f : grid_) osc_.push_back({f, static_cast<double>(damping)});
  }

  const std::vector<double>& grid() const { return grid_; }

  // Measures the pair; `spectra` receives its spectra on the grid.
  const std::vector<double>& Measure(const PairComponent& c1, const PairComponent& c2,
                                     PairSpectra& spectra) {
    const int32_t N = c1.tm->NPT;
    spectra = CorrectionSpectraAt(grid_, damping_, NTARG_, kind_, c1.THOUT, c2.THOUT, N, c1.tm->DT);
    rotd_ = RotDOfKind(spectra, kind_);
    for (size_t i = 0; i < grid_.size(); ++i) {
      const double mean = MeanOf(spectra.comp1[i], spectra.comp2[i]);
      rho_[i] = mean > 0.0 && rotd_[i] > 0.0 ? rotd_[i] / mean : 1.0;
    }
    return rotd_;
  }

  const std::vector<double>& Estimate(const PairComponent& c1, const PairComponent& c2) {
    const std::vector<double> s1 = OwnOf(c1), s2 = OwnOf(c2);
    for (size_t i = 0; i < grid_.size(); ++i) rotd_[i] = rho_[i] * MeanOf(s1[i], s2[i]);
    return rotd_;
  }

 private:
  static double MeanOf(double a, double b) { return std::sqrt(0.5 * (a * a + b * b)); }

  std::vector<double> OwnOf(const PairComponent& c) const {
    const std::vector<double> a = Widened(c.THOUT, c.tm->NPT);
    const std::vector<ResponsePeaks> peaks =
        ResponsePeaksOf(GroundMotion{a, {}, static_cast<double>(c.tm->DT)}, osc_);
    std::vector<double> own(grid_.size());
    for (size_t i = 0; i < grid_.size(); ++i) {
      own[i] = ValueOf(SpectrumPointOf(grid_[i], peaks[i].x1), NTARG_);
    }
    return own;
  }

  std::vector<double> grid_;
  float damping_;
  int32_t NTARG_;
  RotDKind kind_;
  std::vector<SpectrumOscillator> osc_;
  std::vector<double> rho_, rotd_;
};

// A common correction: both records' moduli times the same ratio
// aim / RotDnn on the share grid, each resynthesised on its own phase and
// baseline-corrected when asked.
void CorrectTogether(const TreatmentChoice& treat, const std::vector<double>& grid,
                     const std::vector<double>& rotd, PairComponent& c1, PairComponent& c2,
                     BaselineCorrector* b1, BaselineCorrector* b2, const PIDATA& pi,
                     TimeWork& work) {
  const int32_t N = c1.tm->NPT;
  const float DT = c1.tm->DT;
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

// The finish of the output records: the wavelets of each component
// towards its share, then kTogetherRounds common corrections, RotDnn
// measured in the first and every kMeasureEvery-th, estimated between.
void FinishPair(const TdInputs& in, const TreatmentChoice& treat, RotDKind kind, const SPDATA& sp,
                const FREQLIST& fl, PairComponent& c1, PairComponent& c2, BaselineCorrector* b1,
                BaselineCorrector* b2, const PIDATA& pi, TimeWork& work) {
  GridMeasure measure(ShareGrid(sp, fl, c1.tm->DT), sp.DAMP, in.NTARG, kind);
  if (measure.grid().empty()) return;
  PairSpectra s;
  measure.Measure(c1, c2, s);
  FinishByWavelets(in, treat, kind, measure.grid(), s, sp, fl, c1, c2, b1, b2);
  for (int32_t round = 0; round < kTogetherRounds; ++round) {
    const std::vector<double>& rotd =
        round % kMeasureEvery == 0 ? measure.Measure(c1, c2, s) : measure.Estimate(c1, c2);
    CorrectTogether(treat, measure.grid(), rotd, c1, c2, b1, b2, pi, work);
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
  const std::vector<ResponsePeaks> peaks = PairPeaksOf(a1, a2, static_cast<double>(DT), osc, true);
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
      Reshape(c1, pi, work, envelope);
      Reshape(c2, pi, work, envelope);
    }
  }
  SPECT(sp, N, DT, c1.THOUT, fl.PAA.data(), fl.PRV.data());
  std::vector<float> modulus;
  ListRecordAmplitudes(c1.THOUT, *c1.tm, sp.NFREQ, fl, work, modulus);
}

}  // namespace rvtmatch
