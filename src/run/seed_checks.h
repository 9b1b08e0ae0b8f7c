// Whether a seed accelerogram can serve a synthesis: the seed gives the
// matched record its Fourier phase, so it must have one, and it must last
// long enough to carry the phase of the slowest oscillator listed.
#pragma once

#include <cstdint>
#include <string>

#include "common/blocks.h"

namespace rvtmatch {

// Throws Failure, naming the seed file (and for a deck-named seed deck
// record 11), when its NPIA samples in ACC are all equal (zeros or a
// constant: no phase), or when they last less than the period of the
// slowest oscillator of the list (entries 3..NFREQ), saying how many samples
// at DT the run needs. freq names the frequency data file.
void CheckSeedServes(const std::string& freq, const MAINVARS& mv, const FREQLIST& fl,
                     const SPDATA& sp, const TMDATA& tm);

// The share of the seed's energy (the sum of the squared samples) held by
// its `count` largest samples in magnitude: 1 for a single spike.
double EnergyShareOfLargest(const float ACC[], int32_t NPIA, int32_t count);

// The warning when most of the seed's energy (more than half) lies in its
// largest 1 % of samples (at least one): such a pulse gives the whole
// matched record the phase of a pulse. Empty otherwise.
std::string SeedEnergyWarning(const MAINVARS& mv, const TMDATA& tm);

}  // namespace rvtmatch
