// The seeds of a suite and the records its runs write, as the suite reads
// them: a seed in any layout the `spectrum` command reads (a PEER .AT2
// file, time and acceleration, or a plain file of samples, which needs the
// deck's own seed layout for its step), or, when it is none of these and the
// deck names a seed file, in the deck's seed layout (the header count, DT,
// format text and NPIA of its record 11); a run's acceleration record
// (BASE.Ann); a record the suite wrote (PEER layout).
#pragma once

#include <string>
#include <vector>

#include "suite/deck_outline.h"

namespace rvtmatch {

struct SuiteRecord {
  std::string path;
  std::vector<double> acc_g;
  double dt = 0.0;           // s
  bool deck_layout = false;  // read by the deck's record 11
};

// Throws Failure naming the file when it cannot be read in any of the
// layouts.
SuiteRecord ReadSuiteSeed(const std::string& path, const DeckOutline& deck);

// The file that a run's deck names as its seed: one header line, then the
// samples in (4E25.16), read back to the same single-precision values.
// `record11` receives the deck record that reads it.
std::string SeedFileText(const SuiteRecord& seed, std::string& record11);

// The acceleration record of a run (the family's BASE.Ann layout:
// three header lines, NPT in columns 1-5 and DT in 16-25 of the third,
// then the samples in (6E12.5)).
SuiteRecord ReadRunRecord(const std::string& path);

// A PEER record (the layout of a scaled record written by the suite).
SuiteRecord ReadPeerRecord(const std::string& path);

// The name of a record's folder part: the file name without its folders and
// its last extension, every character other than letters, digits, '-' and
// '_' made '_', at most 40 characters.
std::string RecordStem(const std::string& path);

}  // namespace rvtmatch
