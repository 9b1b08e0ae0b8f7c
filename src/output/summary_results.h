// What a finished run shows to the outputs asked for by options (the plot,
// the CSV tables and the run summary), gathered in one place so that those
// writers read plain values and never the run's data blocks.
//
// The oscillator arrays hold list entries 3..NFREQ (the peak ground motion
// entries 1 and 2 are left out), one value per listed oscillator, in list
// order. The spectrum shown is the one the design spectrum is given as:
// SA in g, or pseudo velocity SV in cm/s when the design spectrum was read as
// SV; SA when no design spectrum was read.
#pragma once

#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/check_verdict.h"

namespace rvtmatch {

enum class SpectrumKind { kSa, kSv };

struct RunResults {
  std::string title;               // TITLE1 without its trailing blanks
  std::string base;                // BASE of the output family, e.g. "EX65"
  std::vector<std::string> files;  // files written, report first, in order

  // Scenario.
  float MW = 0.0f;
  float R = 0.0f;           // hypocentral distance, km
  float DSIGMA = 0.0f;      // stress drop, bar
  float DAMP = 0.0f;        // oscillator damping, fraction
  std::string seed;         // seed file read; empty without synthesis
  bool synthesis = false;   // KEY5 != 0: time histories were made
  bool has_target = false;  // a design spectrum was read

  // Oscillators.
  SpectrumKind kind = SpectrumKind::kSa;
  std::vector<float> freq;       // Hz
  std::vector<float> period;     // s
  std::vector<float> target;     // design spectrum; empty without one
  std::vector<float> rvt;        // random-vibration spectrum after the last pass
  std::vector<float> td;         // spectrum of the acceleration written; empty without synthesis
  std::vector<float> ratio;      // td / target; NaN where undefined; empty without both
  std::vector<float> fas;        // Fourier amplitude as in the last spectral listing, g.s
  std::vector<float> model_fas;  // model Fourier amplitude before any correction, g.s

  std::vector<PEAKS> passes;  // peak ground motion of each random-vibration pass

  // Transform bins of the last synthesis; empty without synthesis.
  std::vector<float> bin_freq;  // Hz
  std::vector<float> modulus;   // final matched Fourier modulus, g.s

  // Records written, NPT samples at DT s; a record not written is empty.
  float DT = 0.0f;
  std::vector<float> acc;                    // g
  std::vector<float> vel;                    // cm/s
  std::vector<float> dis;                    // cm
  float PKA = 0.0f, PKV = 0.0f, PKD = 0.0f;  // their peaks as written (g, cm/s, cm)

  // Rest at both ends. With baseline the acceleration record was corrected
  // (largest change of a sample in g) and the velocity and displacement
  // records are its integrals from rest; without it they are periodic
  // syntheses of the matched spectrum.
  bool baseline = false;
  double baseline_change = 0.0;        // g
  double rest_end_velocity = 0.0;      // the acceleration record integrated from rest, cm/s
  double rest_end_displacement = 0.0;  // and cm, at its last sample

  // The seed's character kept or lost (with synthesis): 5-95 % Arias
  // durations (s) and Arias intensities (m/s) of the seed as read and of the
  // acceleration record written, the largest gap between their normalised
  // Husid curves, and whether the passes kept the seed's envelope.
  bool preserve_seed = false;
  double seed_duration = 0.0, record_duration = 0.0;
  double seed_arias = 0.0, record_arias = 0.0;
  double husid_gap = 0.0;

  // The acceptance check of the acceleration record written (--check):
  // check.asked is false without one.
  CheckVerdict check;
};

}  // namespace rvtmatch
