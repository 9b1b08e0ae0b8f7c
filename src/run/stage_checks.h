// Checks between the stages of the run. What a stage hands on must be a
// finite number everywhere (and the model spectrum must not vanish on the
// whole grid), so that no NaN or Infinity reaches the report, a data file
// or the console: a deck whose values lead to such a number stops at the
// stage where it first appears, with one message that names the stage and
// the deck values that drive it. Each check throws Failure; none changes a
// value. deck is the name of the input deck, freq that of the frequency
// data file (entry i of the list is its line i).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/blocks.h"

namespace rvtmatch {

// A deck value as the messages show it: %g (100, 0.035, 1e+06).
std::string DeckValue(float value);

// After the seed, when a history is synthesised (KEY5 not 0): the list,
// cut to the seed's band, keeps at least one oscillator, and no oscillator
// needs more than kMaxSubSteps sub-steps per time step DT (frequencies
// above about 100 / DT), which bounds the time of every response spectrum.
void CheckOscillatorsForSynthesis(const std::string& freq, const MAINVARS& mv, const FREQLIST& fl,
                                  const SPDATA& sp, const TMDATA& tm);

// After the derived source and path parameters, before they are printed:
// FC, the source radius, SLEVEL and DRVT positive and finite; ATTEN, HERR
// and 1/2Q finite.
void CheckSourceAndPath(const std::string& deck, const MAINVARS& mv, const FADATA& fa);

// After the model spectrum at the list (FAS, entries 3..NFREQ) and on the
// fine grid (FASG): finite everywhere, and not zero at every grid point.
void CheckModelSpectrum(const std::string& deck, const MAINVARS& mv, const FADATA& fa,
                        const FREQLIST& fl, const SPDATA& sp, const BLANK& bl);

// After random-vibration pass `pass` (0-based): the peak estimates and, for
// entries 1..NFREQ, FAS, RSA and RSV.
void CheckRvtPass(const std::string& deck, const std::string& freq, int32_t pass,
                  const MAINVARS& mv, const FREQLIST& fl, const SPDATA& sp);

// After the time-domain passes: the acceleration record (NPT samples) and
// its peak PKA, the modulus AMOD (NF bins) and, for entries 1..NFREQ, PAA,
// PRV, FAS and SPRAT (the corrected amplitudes and the last ratios to the
// design spectrum, which the oscillator listing shows).
void CheckTimeDomain(const std::string& deck, const std::string& freq, const MAINVARS& mv,
                     const FREQLIST& fl, const SPDATA& sp, const TMDATA& tm, const BLANK& bl);

// After a velocity or displacement record is synthesised and normalised:
// its samples and its peak, and that the peak fits its field (CheckPeakFits).
// record is "velocity" or "displacement".
void CheckRecord(const std::string& deck, std::string_view record, const MAINVARS& mv,
                 const TMDATA& tm, const float THOUT[], float peak);

// Before a record is written: its peak fits the F10.4 field of its file's
// header line 3 (and of the report's line), so that the file reads back.
// record is "acceleration", "velocity" or "displacement". CheckRecord
// makes this check too.
void CheckPeakFits(const std::string& deck, std::string_view record, const MAINVARS& mv,
                   float peak);

// A ratio of the peaks before it is printed.
void CheckPeakRatio(const std::string& deck, std::string_view name, float ratio, float PKA,
                    float PKV, float PKD);

}  // namespace rvtmatch
