#include "rvt/rvtstage.h"

#include <algorithm>
#include <cmath>

#include "common/kernel_path.h"
#include "common/mathfns.h"
#include "common/simd.h"
#include "common/two_part.h"
#include "model/brune.h"
#include "model/interp.h"
#include "rvt/moments.h"
#include "rvt/peak.h"
#include "rvt/sweep.h"

namespace rvtmatch {
namespace {

constexpr double kGridStart = 0.0001;   // Hz
constexpr double kGridSpacing = 0.005;  // Hz, in double for forming the grid

EntryKind KindOf(int32_t i) {
  if (i == 1) return EntryKind::kAcceleration;
  if (i == 2) return EntryKind::kVelocity;
  return EntryKind::kOscillator;
}

// The oscillator's own terms, formed once per entry and pass.
OscillatorTerms MakeOscillator(float f, float two_damp) {
  const float f2 = f * f;
  const float f4 = f2 * f2;
  return {static_cast<double>(f2), static_cast<double>(f4),
          static_cast<double>(two_damp) * static_cast<double>(f)};
}

inline double Squared(float v) {
  const double d = static_cast<double>(v);
  return d * d;
}

// Keeps the results of entry i where the run reads them.
void StoreEstimate(int32_t i, const PeakEstimate& e, const SPDATA& sp, FREQLIST& fl, PEAKS& peaks) {
  if (i == 1) {
    peaks.ARMS = e.RMS;
    peaks.AMAX = e.PEAK;
    peaks.PFEA = e.PFE;
    peaks.PFZA = e.PFZ;
  } else if (i == 2) {
    peaks.VRMS = kGravity * e.RMS;
    peaks.VMAX = e.PF * peaks.VRMS;
    peaks.PFEV = e.PFE;
    peaks.PFZV = e.PFZ;
  } else {
    fl.RSA[i - 1] = e.PEAK;
    fl.RSV[i - 1] = fl.RSA[i - 1] / sp.OMEGA[i - 1] * kGravity;
  }
}

// Estimate of entry i from its moments, stored, and handed out on request.
void EstimateAndStore(int32_t i, double m0, double m2, double m4, const SPDATA& sp, float DRVT,
                      float TWOPI, FREQLIST& fl, PEAKS& peaks, PeakEstimate* estimates) {
  const PeakEstimate e = EstimatePeak(m0, m2, m4, KindOf(i), fl.FREQ[i - 1], sp.OMEGA[i - 1],
                                      sp.DAMP, DRVT, TWOPI, fl.FLAG[i - 1]);
  StoreEstimate(i, e, sp, fl, peaks);
  if (estimates != nullptr) estimates[i - 1] = e;
}

void ScaleGridSpectrum(BLANK& bl) {
  for (int32_t k = 0; k < NGRID; ++k) bl.FASG[k] = bl.FASG[k] * bl.SPRATG[k];
}

// The pass's grid work over points [first, last): FASG scaled by SPRATG, and
// the grid-only factors FASG², w², w⁴ in the order the integrands use them.
void PrepareGrid(BLANK& bl, FNX& grid, int32_t first, int32_t last) {
  for (int32_t k = first; k < last; ++k) {
    bl.FASG[k] = bl.FASG[k] * bl.SPRATG[k];
    grid.YM0[k] = Squared(bl.FASG[k]);
    const double w2 = Squared(bl.WGRID[k]);
    grid.YM2[k] = w2;
    grid.YM4[k] = w2 * w2;
  }
}

// YM0 of the ground-motion entries for MomentSweep: entry 1 (u = 0) the
// acceleration, entry 2 (u = 1) the velocity.
struct GroundYm0 {
  const GridFactors& grid;
  [[gnu::always_inline]] void operator()(int u, int32_t k, double& y) const {
    y = u == 0 ? AccelerationYm0(grid.fasg2[k]) : VelocityYm0(grid.w2[k], grid.fasg2[k]);
  }
};

// Moments of the ground-motion entries 1..count (count ≤ 2) into
// m0[0..count − 1] and so on.
void GroundMoments(int32_t count, const GridFactors& grid, double m0[], double m2[], double m4[]) {
  if (count == 1) MomentSweep<1>(grid, GroundYm0{grid}, m0, m2, m4);
  if (count == 2) MomentSweep<2>(grid, GroundYm0{grid}, m0, m2, m4);
}

// The oscillators are split between the two parts on a multiple of the
// widest vector of doubles, so that neither part pads a vector needlessly.
constexpr int32_t kSplitQuantum = kMaxFloatLanes / 2;

// The moments of every entry of one pass, computed in two shares: the first
// takes the ground-motion entries and the first oscillators, the second the
// others.
struct PassMoments {
  GridFactors factors;
  int32_t NFREQ;
  OscillatorTerms osc[kMaxFreq];
  double m0[kMaxFreq], m2[kMaxFreq], m4[kMaxFreq];  // by entry, index i − 1
  // The estimates of each share's entries, made by that share.
  const SPDATA* sp;
  float DRVT, TWOPI;
  FREQLIST* fl;
  PEAKS* peaks;  // written by the first share only (entries 1 and 2)
  PeakEstimate* estimates;
};

// The share of oscillators [first, last); the first share (first = 0) also
// takes the ground-motion entries.
void ComputeShare(PassMoments& p, int32_t first, int32_t last) {
  if (first == 0) GroundMoments(std::min(p.NFREQ, 2), p.factors, p.m0, p.m2, p.m4);
  OscillatorMoments(p.factors, p.osc + first, last - first, p.m0 + 2 + first, p.m2 + 2 + first,
                    p.m4 + 2 + first);
  const int32_t i_first = first == 0 ? 1 : 3 + first;
  const int32_t i_last = std::min(p.NFREQ, 2 + last);
  for (int32_t i = i_first; i <= i_last; ++i) {
    EstimateAndStore(i, p.m0[i - 1], p.m2[i - 1], p.m4[i - 1], *p.sp, p.DRVT, p.TWOPI, *p.fl,
                     *p.peaks, p.estimates);
  }
}

void ComputeMoments(PassMoments& p) {
  const int32_t oscillators = std::max(p.NFREQ - 2, 0);
  RunSharesIfLarge(0, oscillators, kMinOscillatorsForTwoParts, kSplitQuantum,
                   [&](int32_t first, int32_t last) { ComputeShare(p, first, last); });
}

// The integrands of entry i in FNX, as written.
void FillIntegrands(int32_t i, const OscillatorTerms& o, const BLANK& bl, FNX& fnx) {
  const EntryKind kind = KindOf(i);
  for (int32_t k = 0; k < NGRID; ++k) {
    const double fasg2 = Squared(bl.FASG[k]);
    const double w2 = Squared(bl.WGRID[k]);
    double y = 0.0;
    if (kind == EntryKind::kAcceleration) y = AccelerationYm0(fasg2);
    if (kind == EntryKind::kVelocity) y = VelocityYm0(w2, fasg2);
    if (kind == EntryKind::kOscillator) {
      OscillatorYm0(o.f2, o.f4, o.two_damp_f, bl.FGRID[k], fasg2, y);
    }
    fnx.YM0[k] = y;
    fnx.YM2[k] = w2 * y;
    fnx.YM4[k] = (w2 * w2) * y;
  }
}

}  // namespace

void RvtSetup(const FADATA& fa, SMDATA& sm, const AMDATA& am, const PIDATA& pi, SPDATA& sp,
              FREQLIST& fl, BLANK& bl) {
  const int32_t NFREQ = sp.NFREQ;
  for (int32_t i = 1; i <= NFREQ; ++i) {
    fl.FLAG[i - 1] = ' ';
    sp.PERIOD[i - 1] = 0.0f;
    fl.SPRAT[i - 1] = 1.0f;
    fl.RSV[i - 1] = 0.0f;
    fl.RSA[i - 1] = 0.0f;
    fl.FAS[i - 1] = 0.0f;
  }
  for (int32_t i = 3; i <= NFREQ; ++i) {
    sp.OMEGA[i - 1] = pi.TWOPI * fl.FREQ[i - 1];
    sp.PERIOD[i - 1] = 1.0f / fl.FREQ[i - 1];
  }
  BRUNE(fa, sm, am, pi, 3, NFREQ, fl.FREQ.data(), fl.FAS.data());
  for (int32_t k = 1; k <= NGRID; ++k) {
    const double f = kGridSpacing * static_cast<double>(k - 1) + kGridStart;
    bl.SPRATG[k - 1] = 1.0f;
    bl.WGRID[k - 1] = static_cast<float>(f * static_cast<double>(pi.TWOPI));
    bl.FGRID[k - 1] = static_cast<float>(f);
  }
  BRUNEInTwoParts(fa, sm, am, pi, 1, NGRID, bl.FGRID.data(), bl.FASG.data());
}

void RvtPass(const SPDATA& sp, float DRVT, float TWOPI, FREQLIST& fl, BLANK& bl, FNX& fnx,
             PEAKS& peaks, PeakEstimate* estimates) {
  if (StraightforwardKernels()) {
    RvtPassReference(sp, DRVT, TWOPI, fl, bl, fnx, peaks, estimates);
    return;
  }
  const float two_damp = 2.0f * sp.DAMP;
  RunHalvesIfLarge(0, NGRID,
                   [&](int32_t first, int32_t last) { PrepareGrid(bl, fnx, first, last); });
  PassMoments p;
  p.factors = {bl.FGRID.data(), fnx.YM0.data(), fnx.YM2.data(), fnx.YM4.data()};
  p.NFREQ = sp.NFREQ;
  for (int32_t i = 1; i <= sp.NFREQ; ++i) {
    fl.FAS[i - 1] = fl.FAS[i - 1] * fl.SPRAT[i - 1];
    if (i >= 3) p.osc[i - 3] = MakeOscillator(fl.FREQ[i - 1], two_damp);
  }
  p.sp = &sp;
  p.DRVT = DRVT;
  p.TWOPI = TWOPI;
  p.fl = &fl;
  p.peaks = &peaks;
  p.estimates = estimates;
  ComputeMoments(p);
}

void RvtPassReference(const SPDATA& sp, float DRVT, float TWOPI, FREQLIST& fl, BLANK& bl, FNX& fnx,
                      PEAKS& peaks, PeakEstimate* estimates) {
  const float two_damp = 2.0f * sp.DAMP;
  ScaleGridSpectrum(bl);
  for (int32_t i = 1; i <= sp.NFREQ; ++i) {
    fl.FAS[i - 1] = fl.FAS[i - 1] * fl.SPRAT[i - 1];
    FillIntegrands(i, MakeOscillator(fl.FREQ[i - 1], two_damp), bl, fnx);
    double m0 = 0.0, m2 = 0.0, m4 = 0.0;
    SpectralMoments(fnx, m0, m2, m4);
    EstimateAndStore(i, m0, m2, m4, sp, DRVT, TWOPI, fl, peaks, estimates);
  }
}

void RvtUpdateRatios(const SPDATA& sp, int32_t NTARG, FREQLIST& fl, BLANK& bl,
                     std::vector<int32_t>& zero_entries) {
  const int32_t NFREQ = sp.NFREQ;
  for (int32_t i = 3; i <= NFREQ; ++i) {
    const float response = NTARG > 0 ? fl.RSA[i - 1] : fl.RSV[i - 1];
    const float ratio = fl.TSV[i - 1] / response;
    if (std::isfinite(ratio)) {
      fl.SPRAT[i - 1] = ratio;
    } else {
      fl.SPRAT[i - 1] = 1.0f;
      zero_entries.push_back(i);
    }
  }
  if (NFREQ < 1) return;
  // Each grid point's ratio depends only on its frequency: halves give the
  // same values.
  RunHalvesIfLarge(0, NGRID, [&](int32_t first, int32_t last) {
    INTERBSweep(fl.FREQ.data(), fl.SPRAT.data(), NFREQ, bl.FGRID.data() + first, last - first,
                bl.SPRATG.data() + first);
  });
}

}  // namespace rvtmatch
