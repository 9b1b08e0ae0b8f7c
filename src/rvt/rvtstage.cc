#include "rvt/rvtstage.h"

#include <algorithm>
#include <cmath>

#include "common/mathfns.h"
#include "common/two_part.h"
#include "model/brune.h"
#include "model/interp.h"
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

// Oscillator H at grid frequency g (Hz), as the header spells it out.
inline double OscillatorH(const OscillatorTerms& o, float fgrid) {
  const double g = static_cast<double>(fgrid);
  const double d = o.f2 - g * g;
  const double c = o.two_damp_f * g;
  return o.f4 / (d * d + c * c);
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

// 2 · SIMPS(NGRID − 1, kGridStep, Y) for Y = YM0, YM2, YM4 of E entries in
// one sweep, with YM0(k) of entry e = ym0_at(e, k) and the grid factors of
// FillGridFactors. Each running sum receives the same terms in the same
// order as SIMPS, so the moments are the same bits; the entries' sums are
// independent, so their additions overlap. NGRID − 1 is odd, so the last
// sample has weight −1.
template <int E, typename Ym0At>
void FusedMoments(const FNX& grid, Ym0At ym0_at, double m0[], double m2[], double m4[]) {
  double s0[E], s2[E], s4[E];
  for (int e = 0; e < E; ++e) {
    const double y0 = ym0_at(e, 0);
    s0[e] = y0;
    s2[e] = grid.YM2[0] * y0;
    s4[e] = grid.YM4[0] * y0;
  }
  const int32_t M = (NGRID - 1) / 2;
  for (int32_t j = 1; j <= M; ++j) {
    for (int e = 0; e < E; ++e) {
      const double y0 = ym0_at(e, 2 * j - 1);
      s0[e] += 4.0 * y0;
      s2[e] += 4.0 * (grid.YM2[2 * j - 1] * y0);
      s4[e] += 4.0 * (grid.YM4[2 * j - 1] * y0);
    }
    for (int e = 0; e < E; ++e) {
      const double y0 = ym0_at(e, 2 * j);
      s0[e] += 2.0 * y0;
      s2[e] += 2.0 * (grid.YM2[2 * j] * y0);
      s4[e] += 2.0 * (grid.YM4[2 * j] * y0);
    }
  }
  const double h = static_cast<double>(kGridStep);
  for (int e = 0; e < E; ++e) {
    const double y0 = ym0_at(e, NGRID - 1);
    m0[e] = 2.0 * ((s0[e] - y0) * h / 3.0);
    m2[e] = 2.0 * ((s2[e] - grid.YM2[NGRID - 1] * y0) * h / 3.0);
    m4[e] = 2.0 * ((s4[e] - grid.YM4[NGRID - 1] * y0) * h / 3.0);
  }
}

// Moments of the ground-motion entries 1..count (count ≤ 2; entry 1 the
// acceleration with H = 1, entry 2 the velocity with H = 1 / w²) into
// m0[0..count − 1] and so on, by the fused sweep over the grid factors.
void GroundMoments(int32_t count, const FNX& grid, double m0[], double m2[], double m4[]) {
  const double* fasg2 = grid.YM0.data();
  const double* w2 = grid.YM2.data();
  auto ym0_at = [&](int e, int32_t k) {
    return e == 0 ? 1.0 * fasg2[k] : (1.0 / w2[k]) * fasg2[k];
  };
  if (count == 1) FusedMoments<1>(grid, ym0_at, m0, m2, m4);
  if (count == 2) FusedMoments<2>(grid, ym0_at, m0, m2, m4);
}

// Below this many oscillators a second thread costs more than it saves.
constexpr int32_t kMinOscillatorsForTwoParts = 16;
// The oscillators are split between the two parts on a multiple of the
// widest vector (8 doubles), so that neither part pads a vector needlessly.
constexpr int32_t kSplitQuantum = 8;

// The moments of every entry of one pass, computed in two shares: the first
// takes the ground-motion entries and the first oscillators, the second the
// others.
struct PassMoments {
  const FNX* grid;
  GridFactors factors;
  int32_t NFREQ;
  int32_t split;  // oscillators [0, split) in the first share, the rest in the second
  OscillatorTerms osc[kMaxFreq];
  double m0[kMaxFreq], m2[kMaxFreq], m4[kMaxFreq];  // by entry, index i − 1
  // The estimates of each share's entries, made by that share.
  const SPDATA* sp;
  float DRVT, TWOPI;
  FREQLIST* fl;
  PEAKS* peaks;  // written by the first share only (entries 1 and 2)
  PeakEstimate* estimates;
};

void ComputePart(void* context, int32_t part) {
  PassMoments& p = *static_cast<PassMoments*>(context);
  const int32_t oscillators = std::max(p.NFREQ - 2, 0);
  const int32_t first = part == 0 ? 0 : p.split;
  const int32_t last = part == 0 ? p.split : oscillators;
  if (part == 0) GroundMoments(std::min(p.NFREQ, 2), *p.grid, p.m0, p.m2, p.m4);
  OscillatorMoments(p.factors, p.osc + first, last - first, p.m0 + 2 + first, p.m2 + 2 + first,
                    p.m4 + 2 + first);
  const int32_t i_first = part == 0 ? 1 : 3 + first;
  const int32_t i_last = std::min(p.NFREQ, 2 + last);
  for (int32_t i = i_first; i <= i_last; ++i) {
    EstimateAndStore(i, p.m0[i - 1], p.m2[i - 1], p.m4[i - 1], *p.sp, p.DRVT, p.TWOPI, *p.fl,
                     *p.peaks, p.estimates);
  }
}

void ComputeMoments(PassMoments& p) {
  const int32_t oscillators = std::max(p.NFREQ - 2, 0);
  if (oscillators < kMinOscillatorsForTwoParts) {
    p.split = oscillators;
    ComputePart(&p, 0);
    return;
  }
  const int32_t vectors = (oscillators + kSplitQuantum - 1) / kSplitQuantum;
  p.split = vectors / 2 * kSplitQuantum;
  RunInTwoParts(ComputePart, &p);
}

// The integrands of entry i in FNX, as written.
void FillIntegrands(int32_t i, const OscillatorTerms& o, const BLANK& bl, FNX& fnx) {
  const EntryKind kind = KindOf(i);
  for (int32_t k = 0; k < NGRID; ++k) {
    double H = 1.0;
    if (kind == EntryKind::kVelocity) H = 1.0 / Squared(bl.WGRID[k]);
    if (kind == EntryKind::kOscillator) H = OscillatorH(o, bl.FGRID[k]);
    fnx.YM0[k] = H * Squared(bl.FASG[k]);
    const double w2 = Squared(bl.WGRID[k]);
    fnx.YM2[k] = w2 * fnx.YM0[k];
    fnx.YM4[k] = (w2 * w2) * fnx.YM0[k];
  }
}

}  // namespace

void RvtSetup(const FADATA& fa, SMDATA& sm, const AMDATA& am, const PIDATA& pi, SPDATA& sp,
              FREQLIST& fl, BLANK& bl, KernelPath path) {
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
  if (path == KernelPath::kStraightforward) {
    BRUNE(fa, sm, am, pi, 1, NGRID, bl.FGRID.data(), bl.FASG.data());
  } else {
    BruneInTwoParts(fa, sm, am, pi, 1, NGRID, bl.FGRID.data(), bl.FASG.data());
  }
}

void RvtPass(const SPDATA& sp, float DRVT, float TWOPI, FREQLIST& fl, BLANK& bl, FNX& fnx,
             PEAKS& peaks, PeakEstimate* estimates) {
  const float two_damp = 2.0f * sp.DAMP;
  RunHalves(0, NGRID / 2, NGRID,
            [&](int32_t first, int32_t last) { PrepareGrid(bl, fnx, first, last); });
  PassMoments p;
  p.grid = &fnx;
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
                     std::vector<int32_t>& zero_entries, KernelPath path) {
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
  if (path == KernelPath::kFast) {
    // Each grid point's ratio depends only on its frequency: halves give the
    // same values.
    RunHalves(0, NGRID / 2, NGRID, [&](int32_t first, int32_t last) {
      InterbSweep(fl.FREQ.data(), fl.SPRAT.data(), NFREQ, bl.FGRID.data() + first, last - first,
                  bl.SPRATG.data() + first);
    });
    return;
  }
  for (int32_t k = 0; k < NGRID; ++k) {
    INTERB(fl.FREQ.data(), fl.SPRAT.data(), NFREQ, bl.FGRID[k], bl.SPRATG[k]);
  }
}

}  // namespace rvtmatch
