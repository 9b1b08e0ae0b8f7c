#include "timedomain/tditer.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "common/limits.h"
#include "common/mathfns.h"
#include "common/two_part.h"
#include "model/interp.h"
#include "timedomain/bworth.h"
#include "timedomain/histories.h"
#include "timedomain/seed_envelope.h"
#include "timedomain/spect.h"
#include "timedomain/wavelet_match.h"

namespace rvtmatch {

namespace {

// Steps 1-2: the random-vibration spectrum on the transform bins.
void CarrySpectrumToBins(const TdInputs& in, TMDATA& tm, BLANK& bl) {
  if (in.NIT1 != 0) {
    for (int32_t j = 0; j < NGRID; ++j) {
      bl.FASG[static_cast<size_t>(j)] =
          bl.FASG[static_cast<size_t>(j)] * bl.SPRATG[static_cast<size_t>(j)];
    }
  }
  SetBinFrequencies(in.F1, in.DF, tm);
  INTERPSweep(bl.FGRID.data(), bl.FASG.data(), NGRID, tm.FBIN.data(), tm.NF, tm.AMOD.data());
}

void RecordZeroResponse(int32_t k, TdWarnings& warn) {
  auto& entries = warn.zero_response_entries;
  if (std::find(entries.begin(), entries.end(), k) == entries.end()) entries.push_back(k);
}

// Step 5.3: apply the previous ratios to FAS and form the new ones.
void UpdateRatios(const TdInputs& in, const SPDATA& sp, FREQLIST& fl, TdWarnings& warn) {
  const auto& response = in.NTARG > 0 ? fl.PAA : fl.PRV;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    fl.FAS[idx] = fl.FAS[idx] * fl.SPRAT[idx];
    if (in.NIT2 == 0) continue;
    if (response[idx] == 0.0f) {
      fl.SPRAT[idx] = 1.0f;
      RecordZeroResponse(k, warn);
    } else {
      fl.SPRAT[idx] = fl.TSV[idx] / response[idx];
    }
  }
}

// Step 5.4: correct the modulus by the ratios interpolated onto the bins, a
// large transform's bins in two halves on two cores, each half with a lookup
// of its own (a lookup gives INTERB's value whatever it was asked before).
void CorrectModulus(const SPDATA& sp, const FREQLIST& fl, TMDATA& tm) {
  RunHalvesIfLarge(0, tm.NF, [&](int32_t first, int32_t last) {
    AscendingLookup list(fl.FREQ.data(), fl.SPRAT.data(), sp.NFREQ);
    for (int32_t k = first; k < last; ++k) {
      const auto idx = static_cast<size_t>(k);
      tm.AMOD[idx] = tm.AMOD[idx] * list.INTERB(tm.FBIN[idx]);
    }
  });
}

// Step 6: the output filter gain at the oscillator frequencies.
void ApplyFilterGain(const TdInputs& in, const SPDATA& sp, FREQLIST& fl) {
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto idx = static_cast<size_t>(k - 1);
    std::complex<float> H;
    FilterPairResponse(fl.FREQ[idx], in.FC1, in.NF1, in.FC2, in.NF2, H);
    fl.FAS[idx] = fl.FAS[idx] * std::hypot(H.real(), H.imag());
  }
}

void ScaleBaselineResult(float s, BaselineResult& r) {
  const auto factor = static_cast<double>(s);
  r.end_velocity *= factor;
  r.end_displacement *= factor;
  r.largest_change *= factor;
}

// The seed's own modulus on the bins, scaled to the energy of the
// random-vibration modulus there: the passes then act on the seed as a
// smooth filter. Reads the prepared seed ACC(1..NPT) of tm.
void StartFromSeedModulus(TMDATA& tm, BLANK& bl, TimeWork& work) {
  double model = 0.0, seed = 0.0;
  for (int32_t k = 0; k < tm.NF - 1; ++k) {
    model += static_cast<double>(tm.AMOD[static_cast<size_t>(k)]) *
             static_cast<double>(tm.AMOD[static_cast<size_t>(k)]);
  }
  TakeModulusAndPhase(tm.ACC.data(), tm, bl.PHCOS.data(), bl.PHSIN.data(), work);
  for (int32_t k = 0; k < tm.NF - 1; ++k) {
    seed += static_cast<double>(tm.AMOD[static_cast<size_t>(k)]) *
            static_cast<double>(tm.AMOD[static_cast<size_t>(k)]);
  }
  if (seed == 0.0) return;
  const auto scale = static_cast<float>(std::sqrt(model / seed));
  for (int32_t k = 0; k < tm.NF - 1; ++k) {
    tm.AMOD[static_cast<size_t>(k)] = tm.AMOD[static_cast<size_t>(k)] * scale;
  }
}

// The record of the corrected modulus, reshaped to the seed's envelope;
// its modulus and phase are the next pass's.
void ReshapeToSeedEnvelope(TMDATA& tm, BLANK& bl, const PIDATA& pi, TimeWork& work,
                           std::vector<double>& scratch) {
  float peak = 0.0f;
  TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, bl.PHCOS.data(), bl.PHSIN.data(), bl.THOUT.data(), peak, work);
  RestoreSeedEnvelope(tm.ACC.data(), bl.THOUT.data(), tm.NPT, tm.DT, kEnvelopeWindow, scratch);
  TakeModulusAndPhase(bl.THOUT.data(), tm, bl.PHCOS.data(), bl.PHSIN.data(), work);
}

}  // namespace

void TimeDomainIteration(const TdInputs& in, const SPDATA& sp, FREQLIST& fl, TMDATA& tm, BLANK& bl,
                         const PIDATA& pi, TimeWork& work, float& PKA, TdWarnings& warn) {
  CarrySpectrumToBins(in, tm, bl);

  float unused_peak = 0.0f;
  TIME(-1, 0.0f, 0, 0.0f, 0, tm, pi, bl.PHCOS.data(), bl.PHSIN.data(), bl.THOUT.data(), unused_peak,
       work);
  if (in.preserve_seed) StartFromSeedModulus(tm, bl, work);

  for (int32_t k = 0; k < sp.NFREQ; ++k) {
    fl.PAA[static_cast<size_t>(k)] = 0.0f;
    fl.PRV[static_cast<size_t>(k)] = 0.0f;
  }

  BaselineCorrector corrector;
  std::vector<double> envelope;
  WaveletWork wavelets;
  for (int32_t IT = 1; IT <= in.NIT2 + 1; ++IT) {
    const bool last = IT == in.NIT2 + 1;
    if (last) {
      TIME(0, in.FC1, in.NF1, in.FC2, in.NF2, tm, pi, bl.PHCOS.data(), bl.PHSIN.data(),
           bl.THOUT.data(), PKA, work);
      if (in.baseline) {
        warn.baseline = corrector.Correct(bl.THOUT.data(), tm.NPT, tm.DT);
        PKA = PeakAbsolute(bl.THOUT.data(), tm.NPT);
      }
      if (in.preserve_seed && in.NIT2 != 0) {
        MatchDenseByWavelets(sp, fl, in.design, in.aim, in.NTARG, bl.THOUT.data(), tm.NPT, tm.DT,
                             in.baseline ? &corrector : nullptr, wavelets);
        PKA = PeakAbsolute(bl.THOUT.data(), tm.NPT);
      }
      const float before = PKA;
      if (!NormalizeByFactor(bl.THOUT.data(), tm.NPT, in.FACTA, in.AMAX, PKA)) {
        warn.zero_peak = true;
      }
      if (in.baseline && before != 0.0f) ScaleBaselineResult(PKA / before, warn.baseline);
      if (in.baseline && in.written_digits > 0) {
        RoundWithErrorFeedback(bl.THOUT.data(), tm.NPT, in.written_digits);
        PKA = PeakAbsolute(bl.THOUT.data(), tm.NPT);
      }
    } else {
      TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, bl.PHCOS.data(), bl.PHSIN.data(), bl.THOUT.data(), PKA,
           work);
      if (in.baseline) corrector.Correct(bl.THOUT.data(), tm.NPT, tm.DT);
    }
    SPECT(sp, tm.NPT, tm.DT, bl.THOUT.data(), fl.PAA.data(), fl.PRV.data());
    UpdateRatios(in, sp, fl, warn);
    if (last) continue;
    CorrectModulus(sp, fl, tm);
    if (in.preserve_seed && IT <= in.NIT2 - kPlainPasses) {
      ReshapeToSeedEnvelope(tm, bl, pi, work, envelope);
    }
  }

  // With preserve_seed the record written is no longer the synthesis of the
  // corrected modulus (the envelope restoration and the wavelets change it
  // on their own): the listing gives that record's own Fourier amplitude.
  if (in.preserve_seed) {
    std::vector<float> modulus;
    ListRecordAmplitudes(bl.THOUT.data(), tm, sp.NFREQ, fl, work, modulus);
  } else {
    ApplyFilterGain(in, sp, fl);
  }
}

}  // namespace rvtmatch
