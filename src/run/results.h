// What a run shows to the outputs asked for by options (the plot, the CSV
// tables and the run summary, output/summary_results.h), taken from its
// blocks. The run keeps along the way what later steps overwrite (the model
// spectrum before any ratio, the peaks of each pass, the modulus and the
// records written, the correction, the seed as read, the files written);
// CompleteResults adds the rest from the blocks a finished run leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/blocks.h"
#include "output/summary_results.h"

namespace rvtmatch {

// Entries 3..NFREQ (the oscillators) of an array indexed like the list.
std::vector<float> OscillatorEntries(const float* values, std::size_t size, int32_t NFREQ);

template <typename Array>
std::vector<float> OscillatorEntries(const Array& values, int32_t NFREQ) {
  return OscillatorEntries(values.data(), values.size(), NFREQ);
}

// The scenario, the oscillators' spectra and the peaks written, from the
// blocks of a finished run, and, with synthesis, the Arias measures of the
// seed as read (`seed`, g, at DT) and of the acceleration record r.acc. The
// random-vibration spectrum is RSA or RSV of the last pass, which the
// time-domain stage leaves as they are.
void CompleteResults(const RunContext& ctx, const std::vector<float>& seed, RunResults& r);

}  // namespace rvtmatch
