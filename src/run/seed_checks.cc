#include "run/seed_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error.h"
#include "common/mathfns.h"
#include "run/stage_checks.h"

namespace rvtmatch {
namespace {

// The seed as the messages name it.
std::string SeedName(const MAINVARS& mv) {
  return "the seed accelerogram '" + mv.SEEDPATH + "'" +
         (mv.KEY5 < 0 ? std::string(" (deck record 11)") : std::string());
}

// More than this share of the energy in the largest 1 % of the samples
// makes the seed a pulse.
constexpr double kPulseShare = 0.5;

}  // namespace

void CheckSeedServes(const std::string& freq, const MAINVARS& mv, const FREQLIST& fl,
                     const SPDATA& sp, const TMDATA& tm) {
  const float* ACC = tm.ACC.data();
  if (std::all_of(ACC, ACC + tm.NPIA, [&](float a) { return a == ACC[0]; })) {
    throw Failure(SeedName(mv) + " has no phase to give: all its " + std::to_string(tm.NPIA) +
                  " samples are " + DeckValue(ACC[0]));
  }
  int32_t slowest = 0;
  for (int32_t i = 3; i <= sp.NFREQ; ++i) {
    const float f = fl.FREQ[i - 1];
    if (f > 0.0f && (slowest == 0 || f < fl.FREQ[slowest - 1])) slowest = i;
  }
  if (slowest == 0) return;
  // Single precision, as the deck gives DT and the list the frequency:
  // 100 samples of 0.01 s last one period of 1 Hz.
  const float period = 1.0f / fl.FREQ[slowest - 1];
  const auto lasts = [&](double n) { return static_cast<float>(n) * tm.DT >= period; };
  if (lasts(tm.NPIA)) return;
  const float duration = static_cast<float>(tm.NPIA) * tm.DT;
  double needed = std::ceil(static_cast<double>(period) / static_cast<double>(tm.DT));
  while (needed > 1.0 && lasts(needed - 1.0)) needed -= 1.0;
  while (!lasts(needed)) needed += 1.0;
  throw Failure(SeedName(mv) + " is too short: its " + std::to_string(tm.NPIA) +
                " samples at DT = " + DeckValue(tm.DT) + " s last " + DeckValue(duration) +
                " s, less than the period " + DeckValue(period) + " s of the oscillator of " +
                DeckValue(fl.FREQ[slowest - 1]) + " Hz (line " + std::to_string(slowest) + " of " +
                freq + "); the run needs at least " + DeckValue(static_cast<float>(needed)) +
                " samples");
}

double EnergyShareOfLargest(const float ACC[], int32_t NPIA, int32_t count) {
  std::vector<double> energy(static_cast<size_t>(std::max(NPIA, 0)));
  for (size_t j = 0; j < energy.size(); ++j) {
    energy[j] = static_cast<double>(ACC[j]) * static_cast<double>(ACC[j]);
  }
  const auto k = static_cast<size_t>(std::clamp(count, 0, NPIA));
  std::nth_element(energy.begin(), energy.begin() + static_cast<std::ptrdiff_t>(k), energy.end(),
                   std::greater<double>());
  double total = 0.0, largest = 0.0;
  for (size_t j = 0; j < energy.size(); ++j) {
    total += energy[j];
    if (j < k) largest += energy[j];
  }
  return total > 0.0 ? largest / total : 0.0;
}

std::string SeedEnergyWarning(const MAINVARS& mv, const TMDATA& tm) {
  const int32_t count = std::max(1, tm.NPIA / 100);
  const double share = EnergyShareOfLargest(tm.ACC.data(), tm.NPIA, count);
  if (share <= kPulseShare) return {};
  const auto percent = static_cast<int>(std::floor(share * 100.0));
  return SeedName(mv) + " holds " + std::to_string(percent) + " % of its energy in its " +
         std::to_string(count) + (count == 1 ? " largest sample" : " largest samples") +
         ": the matched record takes the phase of that pulse";
}

}  // namespace rvtmatch
