/*
 * Turns the blocks of a finished run into the fields the optional outputs read. CompleteResults
 * copies scenario values, spectra and peaks, slicing arrays through OscillatorEntries, and
 * SeedCharacter then measures the seed against the acceleration record. That record must already
 * be in r.acc, which is read here and not filled.
 */
#include "run/results.h"

#include <algorithm>
#include <string>

#include "output/family.h"
#include "output/summary.h"
#include "timedomain/husid.h"

namespace rvtmatch {
namespace {

// For all-blank text the search gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string TrimRight(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Duration, intensity and Husid gap of the seed and of the record written.
void SeedCharacter(const std::vector<float>& seed, RunResults& r) {
  const auto n_seed = static_cast<int32_t>(seed.size());
  const auto n_acc = static_cast<int32_t>(r.acc.size());
  const AriasMeasures s = AriasOf(seed.data(), n_seed, r.DT);
  const AriasMeasures a = AriasOf(r.acc.data(), n_acc, r.DT);
  r.seed_duration = s.duration;
  r.seed_arias = s.intensity;
  r.record_duration = a.duration;
  r.record_arias = a.intensity;
  r.husid_gap = LargestHusidGap(seed.data(), n_seed, r.acc.data(), n_acc);
}

}  // namespace

// NFREQ = 5 gives indices 2 to 4; a negative NFREQ counts as 0.
std::vector<float> OscillatorEntries(const float* values, std::size_t size, int32_t NFREQ) {
  const std::size_t n = std::min(size, static_cast<std::size_t>(std::max(NFREQ, 0)));
  if (n <= 2) return {};
  return std::vector<float>(values + 2, values + n);
}

void CompleteResults(const RunContext& ctx, const std::vector<float>& seed, RunResults& r) {
  const MAINVARS& mv = ctx.main;
  const int32_t n = ctx.spdata.NFREQ;
  r.title = TrimRight(mv.TITLE1);
  r.base = BaseName(mv.TITLE2);
  r.MW = mv.MW;
  r.R = mv.R;
  r.DSIGMA = mv.DSIGMA;
  r.DAMP = ctx.spdata.DAMP;
  r.synthesis = mv.KEY5 != 0;
  r.seed = r.synthesis ? mv.SEEDPATH : std::string();
  r.has_target = r.synthesis && mv.NITT != 0;
  // The kind also picks RSV over RSA and PRV over PAA below, so target and computed spectra stay
  // comparable.
  r.kind = r.has_target && mv.NTARG <= 0 ? SpectrumKind::kSv : SpectrumKind::kSa;
  const bool sa = r.kind == SpectrumKind::kSa;
  r.freq = OscillatorEntries(ctx.list.FREQ, n);
  r.period = OscillatorEntries(ctx.spdata.PERIOD, n);
  if (r.has_target) r.target = OscillatorEntries(ctx.list.TSV, n);
  r.rvt = OscillatorEntries(sa ? ctx.list.RSA : ctx.list.RSV, n);
  if (r.synthesis) r.td = OscillatorEntries(sa ? ctx.list.PAA : ctx.list.PRV, n);
  r.ratio = SpectralRatios(r.td, r.target);
  r.fas = OscillatorEntries(ctx.list.FAS, n);
  r.DT = ctx.tmdata.DT;
  r.PKA = mv.PKA;
  r.PKV = mv.PKV;
  r.PKD = mv.PKD;
  // SeedCharacter reads r.DT, so DT has to be set before this call.
  if (r.synthesis && !r.acc.empty()) SeedCharacter(seed, r);
}

}  // namespace rvtmatch
