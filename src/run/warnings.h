// Warnings for conditions the run survives but the user should know about.
// Each names what happened and what the run did instead. A run keeps its
// warnings in a RunWarnings, which prints each one on standard error as it
// arises when the run speaks to the console (the command line) and only
// keeps them otherwise (the Python module, which hands them to Python).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/blocks.h"
#include "textio/lines.h"

namespace rvtmatch {

class RunWarnings {
 public:
  explicit RunWarnings(bool on_console) : on_console_(on_console) {}

  // Keeps the text and, on the console, prints "rvtmatch: warning: <text>"
  // on standard error (a failed write throws Failure); nothing for an empty
  // text.
  void Add(std::string_view text);

  const std::vector<std::string>& texts() const { return texts_; }

 private:
  bool on_console_;
  std::vector<std::string> texts_;
};

// The correction ratios are interpolated over the whole frequency list,
// entries 1 and 2 included; when it does not ascend, frequencies below its
// first entry are never corrected.
void WarnIfListDoesNotAscend(RunWarnings& out, const FREQLIST& fl, const SPDATA& sp);

// Oscillators whose computed response was zero: their ratio stayed 1.0.
void WarnZeroResponses(RunWarnings& out, std::string_view stage,
                       const std::vector<int32_t>& entries, const FREQLIST& fl);

// A record whose peak was zero: it was kept as synthesised.
void WarnZeroPeak(RunWarnings& out, std::string_view record);

// The acceleration record, integrated from rest, ends far from rest (cm/s
// and cm); --baseline would correct it.
void WarnDrift(RunWarnings& out, double end_velocity, double end_displacement);

// The texts below are empty when there is nothing to say.

// The spectral damping DAMP of deck record 5 is read in percent: a value
// under 0.5 (0.05 for 5 %) is most likely a fraction written by mistake.
std::string DampingPercentWarning(std::string_view deck, float DAMPPCT);

// Entries 1 and 2 of the frequency list stand for the peak ground
// acceleration and velocity rows. They look like oscillator frequencies when
// either is not below entry 3, or when entries 1 to 4 are evenly spaced
// (equal steps or equal ratios, to 1e-3): the list then seems to start with
// oscillators, and its first two would be lost.
std::string PeakEntriesWarning(std::string_view file, const FREQLIST& fl, const SPDATA& sp);

// Listed oscillators (entries 3..NFREQ) below the first or above the last
// design frequency: they get the end value of the design spectrum.
std::string DesignCoverageWarning(const MAINVARS& mv, const FREQLIST& fl, const SPDATA& sp);

// Reads the deck to its end after its last record and tells how many
// non-blank lines were left unread.
std::string DeckLeftoverWarning(LineReader& deck, int last_record);

// A ratio of the peaks whose denominator, the peak of record, is zero: the
// report prints the ratio as 0.
void WarnZeroRatio(RunWarnings& out, std::string_view record, std::string_view ratio);

}  // namespace rvtmatch
