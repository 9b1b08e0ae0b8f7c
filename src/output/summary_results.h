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
#include <tuple>
#include <vector>

#include "common/blocks.h"
#include "common/check_verdict.h"
#include "common/field_table.h"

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

  // Two horizontal components matched together (--pair): the second
  // component's seed and records (NPT samples at DT, as written), the
  // pair's RotD50 and RotD100 of the seeds and of the records at the listed
  // oscillators (in `kind`; with a pair, `ratio` is RotDnn / target), the
  // second's own spectrum, its character as for the first, and the
  // correlation coefficient of the two components, seeds and records.
  bool pair = false;
  int32_t rotd_percent = 100;  // the target is that of RotD100, or of RotD50
  std::string seed2;
  std::vector<float> acc2, vel2, dis2;
  float PKA2 = 0.0f, PKV2 = 0.0f, PKD2 = 0.0f;
  std::vector<float> td2;
  std::vector<float> rotd50, rotd100, seed_rotd50, seed_rotd100;
  double seed2_duration = 0.0, record2_duration = 0.0, husid_gap2 = 0.0;
  double baseline_change2 = 0.0, rest2_end_velocity = 0.0, rest2_end_displacement = 0.0;
  double seed_correlation = 0.0, record_correlation = 0.0;

  // The warnings of the run, in the order they arose, each as one line
  // without the program's prefix.
  std::vector<std::string> warnings;

  // The acceptance check of the acceleration record written (--check):
  // check.asked is false without one.
  CheckVerdict check;
};

// Every field of RunResults, in order, with what it holds: the one list
// from which the Python module's result is made.
template <typename T>
using ResultField = Field<RunResults, T>;
inline constexpr std::tuple kResultFields{
    ResultField<std::string>{"title", &RunResults::title, "the deck's first title line"},
    ResultField<std::string>{"base", &RunResults::base, "the base of the output file names"},
    ResultField<std::vector<std::string>>{"files", &RunResults::files,
                                          "the files written, report first"},
    ResultField<float>{"MW", &RunResults::MW, "moment magnitude"},
    ResultField<float>{"R", &RunResults::R, "hypocentral distance (km)"},
    ResultField<float>{"DSIGMA", &RunResults::DSIGMA, "stress drop (bar)"},
    ResultField<float>{"DAMP", &RunResults::DAMP, "oscillator damping (fraction)"},
    ResultField<std::string>{"seed", &RunResults::seed,
                             "the seed file read ('' without synthesis)"},
    ResultField<bool>{"synthesis", &RunResults::synthesis, "time histories were made (KEY5 != 0)"},
    ResultField<bool>{"has_target", &RunResults::has_target, "a design spectrum was read"},
    ResultField<SpectrumKind>{"kind", &RunResults::kind,
                              "'SA' (g) or 'SV' (cm/s), as the design spectrum is given"},
    ResultField<std::vector<float>>{"freq", &RunResults::freq,
                                    "the listed oscillators (Hz), PGA and PGV entries left out"},
    ResultField<std::vector<float>>{"period", &RunResults::period, "their periods (s)"},
    ResultField<std::vector<float>>{"target", &RunResults::target,
                                    "the design spectrum, in `kind` (empty without one)"},
    ResultField<std::vector<float>>{"rvt", &RunResults::rvt,
                                    "the random-vibration spectrum after the last pass, in `kind`"},
    ResultField<std::vector<float>>{
        "td", &RunResults::td,
        "the spectrum of the acceleration record written, in `kind` (empty without synthesis)"},
    ResultField<std::vector<float>>{"ratio", &RunResults::ratio,
                                    "td / target (NaN where undefined)"},
    ResultField<std::vector<float>>{"fas", &RunResults::fas,
                                    "Fourier amplitude of the last spectral listing (g.s)"},
    ResultField<std::vector<float>>{"model_fas", &RunResults::model_fas,
                                    "Fourier amplitude of the model before any correction (g.s)"},
    ResultField<std::vector<PEAKS>>{
        "passes", &RunResults::passes,
        "the peak motions of each random-vibration pass: dict of arrays, one value per pass"},
    ResultField<std::vector<float>>{"bin_freq", &RunResults::bin_freq,
                                    "transform bins of the last synthesis (Hz)"},
    ResultField<std::vector<float>>{"modulus", &RunResults::modulus,
                                    "the final matched Fourier modulus there (g.s)"},
    ResultField<float>{"DT", &RunResults::DT, "time step of the records written (s)"},
    ResultField<std::vector<float>>{"acc", &RunResults::acc,
                                    "the acceleration record written (g; empty when none)"},
    ResultField<std::vector<float>>{"vel", &RunResults::vel,
                                    "the velocity record written (cm/s; empty when none)"},
    ResultField<std::vector<float>>{"dis", &RunResults::dis,
                                    "the displacement record written (cm; empty when none)"},
    ResultField<float>{"PKA", &RunResults::PKA, "peak of the acceleration record written (g)"},
    ResultField<float>{"PKV", &RunResults::PKV, "peak of the velocity record written (cm/s)"},
    ResultField<float>{"PKD", &RunResults::PKD, "peak of the displacement record written (cm)"},
    ResultField<bool>{"baseline", &RunResults::baseline,
                      "the records were corrected to rest at both ends"},
    ResultField<double>{"baseline_change", &RunResults::baseline_change,
                        "largest change of a sample by that correction (g)"},
    ResultField<double>{"rest_end_velocity", &RunResults::rest_end_velocity,
                        "where the acceleration record integrated from rest ends (cm/s)"},
    ResultField<double>{"rest_end_displacement", &RunResults::rest_end_displacement,
                        "and its displacement there (cm)"},
    ResultField<bool>{"preserve_seed", &RunResults::preserve_seed,
                      "the passes kept the seed's energy envelope"},
    ResultField<double>{"seed_duration", &RunResults::seed_duration,
                        "5-95 % Arias duration of the seed as read (s)"},
    ResultField<double>{"record_duration", &RunResults::record_duration,
                        "5-95 % Arias duration of the acceleration record written (s)"},
    ResultField<double>{"seed_arias", &RunResults::seed_arias,
                        "Arias intensity of the seed as read (m/s)"},
    ResultField<double>{"record_arias", &RunResults::record_arias,
                        "Arias intensity of the acceleration record written (m/s)"},
    ResultField<double>{"husid_gap", &RunResults::husid_gap,
                        "largest gap between the normalised Husid curves of seed and record"},
    ResultField<bool>{"pair", &RunResults::pair, "two horizontal components matched together"},
    ResultField<int32_t>{"rotd_percent", &RunResults::rotd_percent,
                         "the design spectrum is the target of RotD100 (100) or RotD50 (50)"},
    ResultField<std::string>{"seed2", &RunResults::seed2,
                             "the second component's seed file ('' without a pair)"},
    ResultField<std::vector<float>>{"acc2", &RunResults::acc2,
                                    "the second acceleration record written (g)"},
    ResultField<std::vector<float>>{"vel2", &RunResults::vel2,
                                    "the second velocity record written (cm/s)"},
    ResultField<std::vector<float>>{"dis2", &RunResults::dis2,
                                    "the second displacement record written (cm)"},
    ResultField<float>{"PKA2", &RunResults::PKA2, "peak of the second acceleration record (g)"},
    ResultField<float>{"PKV2", &RunResults::PKV2, "peak of the second velocity record (cm/s)"},
    ResultField<float>{"PKD2", &RunResults::PKD2, "peak of the second displacement record (cm)"},
    ResultField<std::vector<float>>{"td2", &RunResults::td2,
                                    "the spectrum of the second record written, in `kind`"},
    ResultField<std::vector<float>>{"rotd50", &RunResults::rotd50,
                                    "RotD50 of the records written, in `kind`"},
    ResultField<std::vector<float>>{"rotd100", &RunResults::rotd100,
                                    "RotD100 of the records written, in `kind`"},
    ResultField<std::vector<float>>{"seed_rotd50", &RunResults::seed_rotd50,
                                    "RotD50 of the seed pair, in `kind`"},
    ResultField<std::vector<float>>{"seed_rotd100", &RunResults::seed_rotd100,
                                    "RotD100 of the seed pair, in `kind`"},
    ResultField<double>{"seed2_duration", &RunResults::seed2_duration,
                        "5-95 % Arias duration of the second seed (s)"},
    ResultField<double>{"record2_duration", &RunResults::record2_duration,
                        "5-95 % Arias duration of the second record (s)"},
    ResultField<double>{"husid_gap2", &RunResults::husid_gap2,
                        "largest Husid gap of the second seed and record"},
    ResultField<double>{"baseline_change2", &RunResults::baseline_change2,
                        "largest change of a sample of the second record by the correction (g)"},
    ResultField<double>{"rest2_end_velocity", &RunResults::rest2_end_velocity,
                        "where the second record integrated from rest ends (cm/s)"},
    ResultField<double>{"rest2_end_displacement", &RunResults::rest2_end_displacement,
                        "and its displacement there (cm)"},
    ResultField<double>{"seed_correlation", &RunResults::seed_correlation,
                        "correlation coefficient of the two seed components"},
    ResultField<double>{"record_correlation", &RunResults::record_correlation,
                        "correlation coefficient of the two records written"},
    ResultField<std::vector<std::string>>{"warnings", &RunResults::warnings,
                                          "the run's warnings, in the order they arose"},
    ResultField<CheckVerdict>{
        "check", &RunResults::check,
        "the verdict of the check asked for (check=): a dict (passed, the dense points and "
        "their worst, the failing stretches), None without one"},
};
static_assert(std::tuple_size_v<decltype(kResultFields)> == AggregateFieldCount<RunResults>(),
              "every field of RunResults has its entry in kResultFields");

// The fields of PEAKS, one pass's peak motions, as the results show them.
template <typename T>
using PeaksField = Field<PEAKS, T>;
inline constexpr std::tuple kPeaksFields{
    PeaksField<float>{"AMAX", &PEAKS::AMAX, "peak acceleration (g)"},
    PeaksField<float>{"ARMS", &PEAKS::ARMS, "rms acceleration (g)"},
    PeaksField<float>{"PFEA", &PEAKS::PFEA, "rate of extrema of acceleration (Hz)"},
    PeaksField<float>{"PFZA", &PEAKS::PFZA, "rate of zero crossings of acceleration (Hz)"},
    PeaksField<float>{"VMAX", &PEAKS::VMAX, "peak velocity (cm/s)"},
    PeaksField<float>{"VRMS", &PEAKS::VRMS, "rms velocity (cm/s)"},
    PeaksField<float>{"PFEV", &PEAKS::PFEV, "rate of extrema of velocity (Hz)"},
    PeaksField<float>{"PFZV", &PEAKS::PFZV, "rate of zero crossings of velocity (Hz)"},
};
static_assert(std::tuple_size_v<decltype(kPeaksFields)> == AggregateFieldCount<PEAKS>(),
              "every field of PEAKS has its entry in kPeaksFields");

}  // namespace rvtmatch
