#include "timedomain/treatment.h"

#include <cmath>

#include "timedomain/seed_envelope.h"

namespace rvtmatch {

void TreatmentChain::Begin(PassRecords records, TimeWork& work) {
  for (auto& step : steps_) step->Begin(records, work);
}

void TreatmentChain::Synthesised(PassRecords records, bool output) {
  for (auto& step : steps_) step->Synthesised(records, output);
}

void TreatmentChain::Finish(PassRecords records, const PassOscillators& osc) {
  for (auto& step : steps_) step->Finish(records, osc);
}

bool TreatmentChain::Normalised(PassRecords records, float s) {
  bool changed = false;
  for (auto& step : steps_) changed = step->Normalised(records, s) || changed;
  return changed;
}

void TreatmentChain::Corrected(PassRecords records, int32_t IT, const PIDATA& pi, TimeWork& work) {
  for (auto& step : steps_) step->Corrected(records, IT, pi, work);
}

bool TreatmentChain::ReshapesRecord() const {
  for (const auto& step : steps_) {
    if (step->ReshapesRecord()) return true;
  }
  return false;
}

void BaselineTreatment::Synthesised(PassRecords records, bool output) {
  if (output) output_.assign(records.size(), {});
  for (size_t i = 0; i < records.size(); ++i) {
    PassRecord& r = records[i];
    const BaselineResult b = corrector_.Correct(r.THOUT, r.tm.NPT, r.tm.DT);
    if (output) output_[i] = b;
  }
}

bool BaselineTreatment::Normalised(PassRecords /*records*/, float s) {
  const auto factor = static_cast<double>(s);
  for (BaselineResult& b : output_) {
    b.end_velocity *= factor;
    b.end_displacement *= factor;
    b.largest_change *= factor;
  }
  return false;
}

namespace {

// The seed's own modulus on the bins, scaled to the energy of the
// random-vibration modulus there. Reads the prepared seed ACC(1..NPT).
void StartFromSeedModulus(PassRecord& r, TimeWork& work) {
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

// The record of the corrected modulus, reshaped to the seed's envelope;
// its modulus and phase are the next pass's.
void ReshapeToSeedEnvelope(PassRecord& r, const SeedEnvelope& seed, const PIDATA& pi,
                           TimeWork& work, std::vector<double>& scratch) {
  TMDATA& tm = r.tm;
  float peak = 0.0f;
  TIME(0, 0.0f, 0, 0.0f, 0, tm, pi, r.PHCOS, r.PHSIN, r.THOUT, peak, work);
  RestoreSeedEnvelope(seed, r.THOUT, tm.NPT, scratch);
  TakeModulusAndPhase(r.THOUT, tm, r.PHCOS, r.PHSIN, work);
}

}  // namespace

void SeedCharacterTreatment::Begin(PassRecords records, TimeWork& work) {
  seeds_.clear();
  for (PassRecord& r : records) StartFromSeedModulus(r, work);
}

void SeedCharacterTreatment::Finish(PassRecords records, const PassOscillators& osc) {
  if (NIT2_ == 0) return;
  for (PassRecord& r : records) {
    MatchDenseByWavelets(osc.sp, osc.fl, design_, aim_, osc.NTARG, r.THOUT, r.tm.NPT, r.tm.DT,
                         settle_, wavelets_);
  }
}

void SeedCharacterTreatment::Corrected(PassRecords records, int32_t IT, const PIDATA& pi,
                                       TimeWork& work) {
  if (IT > NIT2_ - kPlainPasses) return;
  // The seeds' side of the reshaping is formed at the first reshaping of a
  // match and kept for the others (the seeds do not change between passes).
  if (seeds_.size() != records.size()) {
    seeds_.clear();
    for (const PassRecord& r : records) {
      seeds_.push_back(SeedEnvelopeOf(r.tm.ACC.data(), r.tm.NPT, r.tm.DT, kEnvelopeWindow));
    }
  }
  for (size_t i = 0; i < records.size(); ++i) {
    ReshapeToSeedEnvelope(records[i], seeds_[i], pi, work, envelope_);
  }
}

bool WrittenDigitsTreatment::Normalised(PassRecords records, float /*s*/) {
  for (PassRecord& r : records) RoundWithErrorFeedback(r.THOUT, r.tm.NPT, digits_);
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
