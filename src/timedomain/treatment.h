// Treatments of the record in the time-domain passes: steps that change the
// record (or the modulus it is synthesised from) beside the matching itself,
// called by the passes at fixed points and chosen once when the run is set
// up. The passes know the points, not the treatments: a run without any
// calls none, and each treatment is a unit with its own state (a baseline
// corrector's basis, a wavelet matcher's work arrays).
//
// The points, in the order a run of NIT2 + 1 passes meets them:
//  Begin        once, after TIME's phase mode has prepared the seed ACC and
//               the random-vibration modulus is on the bins (AMOD);
//  Synthesised  after each synthesis of THOUT; `output` in the last pass,
//               whose record is filtered and not yet normalised;
//  Finish       the output record, after every Synthesised step and before
//               the normalisation: a finish of the match in time;
//  Normalised   the output record after its normalisation, which scaled it
//               by s (1 when no target was due or the peak was zero);
//  Corrected    after the modulus correction of pass IT = 1..NIT2.
// A treatment that reshapes the record so that it is no longer the
// synthesis of the corrected modulus says so (ReshapesRecord): the listing
// then gives the record's own Fourier amplitude.
//
// The passes hand the treatments their records: one for a single
// component, both components of a pair together, so that a treatment of a
// pair (one correction for both) takes the same points as those that treat
// each record on its own (the baseline correction, the written digits, the
// seed's envelope). No I/O.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "common/blocks.h"
#include "timedomain/baseline.h"
#include "timedomain/seed_envelope.h"
#include "timedomain/time.h"
#include "timedomain/wavelet_match.h"

namespace rvtmatch {

// The blocks of the record that the passes work on: its transform (TMDATA:
// the prepared seed ACC(1..NPT), FBIN and AMOD(1..NF), NPT, DT), its phasors
// and the record THOUT(1..NPT) in g. A single run's are its TMDATA and
// BLANK; a pair has one for each component.
struct PassRecord {
  TMDATA& tm;
  float* PHCOS;
  float* PHSIN;
  float* THOUT;
};
using PassRecords = std::span<PassRecord>;

// What the oscillators of the match are: the list's entries 3..NFREQ with
// their frequencies and targets (SPDATA, FREQ and TSV of the list), and the
// design spectrum's quantity (NTARG > 0 SA in g, ≤ 0 SV in cm/s).
struct PassOscillators {
  const SPDATA& sp;
  const FREQLIST& fl;
  int32_t NTARG;
};

// One treatment: each point does nothing unless the treatment acts there.
class RecordTreatment {
 public:
  virtual ~RecordTreatment() = default;
  virtual void Begin(PassRecords /*records*/, TimeWork& /*work*/) {}
  virtual void Synthesised(PassRecords /*records*/, bool /*output*/) {}
  virtual void Finish(PassRecords /*records*/, const PassOscillators& /*osc*/) {}
  // Returns whether the samples changed (the peak is then taken anew).
  virtual bool Normalised(PassRecords /*records*/, float /*s*/) { return false; }
  virtual void Corrected(PassRecords /*records*/, int32_t /*IT*/, const PIDATA& /*pi*/,
                         TimeWork& /*work*/) {}
  virtual bool ReshapesRecord() const { return false; }
};

// The treatments of a run in the order they are called at each point.
class TreatmentChain {
 public:
  void Add(std::unique_ptr<RecordTreatment> step) { steps_.push_back(std::move(step)); }

  void Begin(PassRecords records, TimeWork& work);
  void Synthesised(PassRecords records, bool output);
  void Finish(PassRecords records, const PassOscillators& osc);
  bool Normalised(PassRecords records, float s);
  void Corrected(PassRecords records, int32_t IT, const PIDATA& pi, TimeWork& work);
  bool ReshapesRecord() const;

 private:
  std::vector<std::unique_ptr<RecordTreatment>> steps_;
};

// Records at rest at both ends: every synthesis is baseline-corrected
// (BaselineCorrector), so that each pass measures, and the last matches,
// the corrected record. Keeps what the correction of the output record did,
// rescaled by its normalisation: on the scale of the record as written
// (one for each record of the passes, in their order).
class BaselineTreatment : public RecordTreatment {
 public:
  void Synthesised(PassRecords records, bool output) override;
  bool Normalised(PassRecords records, float s) override;

  // The correction of output record i; none before the output pass.
  BaselineResult output_correction(size_t i = 0) const {
    return i < output_.size() ? output_[i] : BaselineResult{};
  }
  // The corrector, for a treatment that changes the record again and must
  // leave it at rest (the wavelet finish).
  BaselineCorrector& corrector() { return corrector_; }

 private:
  BaselineCorrector corrector_;
  std::vector<BaselineResult> output_;
};

// The matching passes at the end of a seed-character run that do not
// reshape the record (the wavelet corrections do the close match, so one
// pass is enough), and the averaging window of the envelope (s).
inline constexpr int32_t kPlainPasses = 0;
inline constexpr float kEnvelopeWindow = 1.0f;

// The seed's character kept: the passes start from the seed's own Fourier
// modulus, scaled to the energy of the random-vibration modulus on the bins
// (so they act on the seed as a smooth filter); after the modulus
// correction of each of the first NIT2 − kPlainPasses passes the record is
// reshaped to the seed's energy envelope (RestoreSeedEnvelope) and its
// modulus and phase are the next pass's (TakeModulusAndPhase); and, when
// there were matching passes (NIT2 ≠ 0), the output record is finished by
// wavelet corrections at the oscillators' peaks on a dense grid
// (MatchDenseByWavelets) towards `design` and `aim`, each followed by the
// baseline correction when `settle` is given. Each record is treated on its
// own (a pair's common finish is a treatment of the pair).
class SeedCharacterTreatment : public RecordTreatment {
 public:
  SeedCharacterTreatment(const DesignSpectrum& design, const DenseMatchAim& aim, int32_t NIT2,
                         BaselineCorrector* settle)
      : design_(design), aim_(aim), NIT2_(NIT2), settle_(settle) {}

  void Begin(PassRecords records, TimeWork& work) override;
  void Finish(PassRecords records, const PassOscillators& osc) override;
  void Corrected(PassRecords records, int32_t IT, const PIDATA& pi, TimeWork& work) override;
  bool ReshapesRecord() const override { return true; }

 private:
  DesignSpectrum design_;
  DenseMatchAim aim_;
  int32_t NIT2_;
  BaselineCorrector* settle_;
  std::vector<SeedEnvelope> seeds_;  // each record's seed side, kept for a match's passes
  std::vector<double> envelope_;
  WaveletWork wavelets_;
};

// The output record rounded to the significant digits it is written with
// (RoundWithErrorFeedback), after its normalisation: the samples written
// are then the samples whose response the last pass takes.
class WrittenDigitsTreatment : public RecordTreatment {
 public:
  explicit WrittenDigitsTreatment(int32_t digits) : digits_(digits) {}
  bool Normalised(PassRecords records, float s) override;

 private:
  int32_t digits_;
};

// What a run asks of its records, from which its chain is made once.
struct TreatmentChoice {
  bool baseline = false;       // at rest at both ends
  bool preserve_seed = false;  // the seed's character kept
  int32_t written_digits = 0;  // with baseline: the digits the record is written with; 0 none
  DesignSpectrum design = {};  // with preserve_seed: the design spectrum as read
  DenseMatchAim aim = {};      // and what the wavelet finish aims at
};

// The chain of `choice` for passes of NIT2 matching passes: baseline first
// (its corrector settles the wavelet finish), the seed's character, then
// the written digits (only with baseline: a record at rest stays at rest
// as written). `baseline` receives the baseline treatment, or null.
TreatmentChain ChainOf(const TreatmentChoice& choice, int32_t NIT2,
                       const BaselineTreatment** baseline = nullptr);

}  // namespace rvtmatch
