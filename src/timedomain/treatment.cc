#include "timedomain/treatment.h"

#include <cmath>

#include "timedomain/seed_envelope.h"

namespace rvtmatch {

void TreatmentChain::Begin(PassRecord& r, TimeWork& work) {
  for (auto& step : steps_) step->Begin(r, work);
}

void TreatmentChain::Synthesised(PassRecord& r, bool output) {
  for (auto& step : steps_) step->Synthesised(r, output);
}

void TreatmentChain::Finish(PassRecord& r, const PassOscillators& osc) {
  for (auto& step : steps_) step->Finish(r, osc);
}

bool TreatmentChain::Normalised(PassRecord& r, float s) {
  bool changed = false;
  for (auto& step : steps_) changed = step->Normalised(r, s) || changed;
  return changed;
}

void TreatmentChain::Corrected(PassRecord& r, int32_t IT, const PIDATA& pi, TimeWork& work) {
  for (auto& step : steps_) step->Corrected(r, IT, pi, work);
}

bool TreatmentChain::ReshapesRecord() const {
  for (const auto& step : steps_) {
    if (step->ReshapesRecord()) return true;
  }
  return false;
}

void BaselineTreatment::Synthesised(PassRecord& r, bool output) {
  const BaselineResult b = corrector_.Correct(r.THOUT, r.tm.NPT, r.tm.DT);
  if (output) output_ = b;
}

bool BaselineTreatment::Normalised(PassRecord& /*r*/, float s) {
  const auto factor = static_cast<double>(s);
  output_.end_velocity *= factor;
  output_.end_displacement *= factor;
  output_.largest_change *= factor;
  return false;
}

// The seed's own modulus on the bins, scaled to the energy of the
// random-vibration modulus there. Reads the prepared seed ACC(1..NPT).
void SeedCharacterTreatment::Begin(PassRecord& r, TimeWork& work) {
  TMDATA& tm = r.tm;
  double model = 0.0, seed = 0.0;
  for (int32_t k = 0; k < tm.NF - 1; ++k) {
    model += static_cast<double>(tm.AMOD[static_cast<size_t>(k)]) *
             static_cast<double>(tm.AMOD[static_cast<size_t>(k)]);
  }
  TakeModulusAndPhase(tm.ACC.data(), tm, r.PHCOS, r.PHSIN, work);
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

void SeedCharacterTreatment::Finish(PassRecord& r, const PassOscillators& osc) {
  if (NIT2_ == 0) return;
  MatchDenseByWavelets(osc.sp, osc.fl, design_, aim_, osc.NTARG, r.THOUT, r.tm.NPT, r.tm.DT,
                       settle_, wavelets_);
}

// The record of the corrected modulus, reshaped to the seed's envelope;
// its modulus and phase are the next pass's.
void SeedCharacterTreatment::Corrected(PassRecord& r, int32_t IT, const PIDATA& pi,
                                       TimeWork& work) {
  if (IT > NIT2_ - kPlainPasses) return;
  TMDATA& tm = r.tm;
  float peak = 0.0f;
  TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, r.PHCOS, r.PHSIN, r.THOUT, peak, work);
  RestoreSeedEnvelope(tm.ACC.data(), r.THOUT, tm.NPT, tm.DT, kEnvelopeWindow, envelope_);
  TakeModulusAndPhase(r.THOUT, tm, r.PHCOS, r.PHSIN, work);
}

bool WrittenDigitsTreatment::Normalised(PassRecord& r, float /*s*/) {
  RoundWithErrorFeedback(r.THOUT, r.tm.NPT, digits_);
  return true;
}

TreatmentChain ChainOf(const TreatmentChoice& choice, int32_t NIT2,
                       const BaselineTreatment** baseline) {
  TreatmentChain chain;
  BaselineTreatment* rest = nullptr;
  if (choice.baseline) {
    auto step = std::make_unique<BaselineTreatment>();
    rest = step.get();
    chain.Add(std::move(step));
  }
  if (choice.preserve_seed) {
    chain.Add(std::make_unique<SeedCharacterTreatment>(
        choice.design, choice.aim, NIT2, rest != nullptr ? &rest->corrector() : nullptr));
  }
  if (choice.baseline && choice.written_digits > 0) {
    chain.Add(std::make_unique<WrittenDigitsTreatment>(choice.written_digits));
  }
  if (baseline != nullptr) *baseline = rest;
  return chain;
}

}  // namespace rvtmatch
