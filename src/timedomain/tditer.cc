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

// The output pass: the filtered synthesis as the treatments leave it,
// normalised (PKA its peak).
void OutputRecord(const TdInputs& in, const SPDATA& sp, const FREQLIST& fl, PassRecords records,
                  const PIDATA& pi, TimeWork& work, TreatmentChain& treatments, float& PKA,
                  TdWarnings& warn) {
  PassRecord& r = records[0];
  TMDATA& tm = r.tm;
  TIME(0, in.FC1, in.NF1, in.FC2, in.NF2, tm, pi, r.PHCOS, r.PHSIN, r.THOUT, PKA, work);
  treatments.Synthesised(records, true);
  treatments.Finish(records, {sp, fl, in.NTARG});
  PKA = PeakAbsolute(r.THOUT, tm.NPT);
  const float before = PKA;
  if (!NormalizeByFactor(r.THOUT, tm.NPT, in.FACTA, in.AMAX, PKA)) warn.zero_peak = true;
  if (treatments.Normalised(records, before != 0.0f ? PKA / before : 1.0f)) {
    PKA = PeakAbsolute(r.THOUT, tm.NPT);
  }
}

}  // namespace

void TimeDomainIteration(const TdInputs& in, const SPDATA& sp, FREQLIST& fl, TMDATA& tm, BLANK& bl,
                         const PIDATA& pi, TimeWork& work, TreatmentChain& treatments, float& PKA,
                         TdWarnings& warn) {
  CarrySpectrumToBins(in, tm, bl);
  PassRecord record{tm, bl.PHCOS.data(), bl.PHSIN.data(), bl.THOUT.data()};
  const PassRecords records(&record, 1);

  float unused_peak = 0.0f;
  TIME(-1, 0.0f, 0, 0.0f, 0, tm, pi, bl.PHCOS.data(), bl.PHSIN.data(), bl.THOUT.data(), unused_peak,
       work);
  treatments.Begin(records, work);

  for (int32_t k = 0; k < sp.NFREQ; ++k) {
    fl.PAA[static_cast<size_t>(k)] = 0.0f;
    fl.PRV[static_cast<size_t>(k)] = 0.0f;
  }

  for (int32_t IT = 1; IT <= in.NIT2 + 1; ++IT) {
    const bool last = IT == in.NIT2 + 1;
    if (last) {
      OutputRecord(in, sp, fl, records, pi, work, treatments, PKA, warn);
    } else {
      TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, bl.PHCOS.data(), bl.PHSIN.data(), bl.THOUT.data(), PKA,
           work);
      treatments.Synthesised(records, false);
    }
    SPECT(sp, tm.NPT, tm.DT, bl.THOUT.data(), fl.PAA.data(), fl.PRV.data());
    UpdateRatios(in, sp, fl, warn);
    if (last) continue;
    CorrectModulus(sp, fl, tm);
    treatments.Corrected(records, IT, pi, work);
  }

  // A reshaped record is no longer the synthesis of the corrected modulus:
  // the listing gives that record's own Fourier amplitude.
  if (treatments.ReshapesRecord()) {
    std::vector<float> modulus;
    ListRecordAmplitudes(bl.THOUT.data(), tm, sp.NFREQ, fl, work, modulus);
  } else {
    ApplyFilterGain(in, sp, fl);
  }
}

}  // namespace rvtmatch
