// The seed accelerogram: the built-in catalogue chosen by magnitude and
// distance, or a file named in the deck; it fixes the transform length, the
// frequency bins and the time step, and writes the seed lines of the report.
#pragma once

#include <string>
#include <vector>

#include "common/blocks.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch {

// One cell of the built-in catalogue.
struct CatalogueEntry {
  const char* file;
  int32_t NPIA;
  int32_t NP2;
  int32_t NPT;
  int32_t NF;
  float F1;  // the stored constant, also DF
};

// The catalogue cell for a magnitude and a source-to-site distance (km):
// magnitude bands below 4.5, 5.5, 6.5, 7.0, 7.5 and above; near field up to
// 30 km inclusive, far field beyond.
CatalogueEntry PickCatalogueEntry(float MW, float R);

// Transform exponent for a deck-named seed of NPIA points: the nearest
// integer to log2(NPIA) + 0.6, so that NPT always exceeds NPIA.
int32_t TransformExponent(int32_t NPIA);

// Entries of the frequency list kept when the seed's usable band ends below
// 34 Hz: those before the first entry above 0.35 / DT.
int32_t FrequenciesBelowCut(const float FREQ[], int32_t NFREQ, float DT);

// Transform defaults and zero design values, before the seed is read.
void SetSeedDefaults(MAINVARS& mv, TMDATA& tm, FREQLIST& fl, const SPDATA& sp);

// Reads the seed as KEY5 asks (deck records 10 and 11 for a deck-named file)
// and writes its report lines. Built-in files are looked up in the working
// directory first, then in each folder of catalogue_dirs in turn. A deck-
// named seed with NPIA or DT not positive, or with DT so small or so large
// that the frequency step 1 / (NPT * DT) overflows or vanishes, is refused.
void ReadSeed(LineReader& deck, OutputFile& report, const std::vector<std::string>& catalogue_dirs,
              MAINVARS& mv, const FREQLIST& fl, TMDATA& tm, SPDATA& sp);

}  // namespace rvtmatch
