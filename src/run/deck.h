// The input deck and its echo: the frequency data file, deck records 1 to 9,
// the first two report pages up to the derived-parameter lines.
#pragma once

#include "common/blocks.h"
#include "common/limits.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch {

// A factor of the deck lies within kMinFactor..kMaxFactor (magnitude).
inline bool WithinFactorRange(float magnitude) {
  return magnitude >= kMinFactor && magnitude <= kMaxFactor;
}
inline constexpr const char* kFactorRangeText = "1E-10 to 1E+10";

// Reads one frequency per line (columns 1-10, F10.3) until the end of the
// file into FREQ and sets NFREQ. More than 350 values, an oscillator
// frequency (entry 3 on) that is not positive, and a list without its two
// peak rows (fewer than 2 entries) are refused.
void ReadFrequencyFile(LineReader& in, FREQLIST& fl, SPDATA& sp);

// Deck records 1 to 6: titles, source, Q and magnitude, damping and filters,
// the six keys. Values that make the computation undefined or physically
// meaningless (a negative density, velocity, Q, distance or kappa; a
// distance beyond the Earth's circumference; an fmax order beyond 1000,
// which would run for hours) and a base of the data file names that is not
// a plain file name are refused here, before anything is computed.
void ReadDeckHead(LineReader& deck, MAINVARS& mv, FADATA& fa);

// Number of the deck's last record for these keys: 15 with synthesis
// (KEY5 not 0); otherwise 9, 8 or 6 as KEY2 and KEY1 ask for records 9 and 7-8.
int LastDeckRecord(const MAINVARS& mv, const FADATA& fa);

// First report page: page header, common output file name, input parameters
// and function keys.
void WriteFirstPage(OutputFile& report, const MAINVARS& mv, const FADATA& fa);

// Second report page up to the key descriptions: reads the site records
// (KEY1 not 0) and the amplification table (KEY2 not 0) as it prints them.
// Refuses soil and rock densities and velocities that are not positive, a
// negative soil damping, thickness or depth, and amplification factors
// outside 1E-10..1E+10.
void WriteKeyDescriptions(LineReader& deck, OutputFile& report, MAINVARS& mv, FADATA& fa,
                          SMDATA& sm, AMDATA& am);

// The attenuation, Herrmann-term and source-duration lines.
void WriteDerivedLines(OutputFile& report, const MAINVARS& mv);

// The computed output parameter block that opens the results page.
void WriteComputedParameters(OutputFile& report, const MAINVARS& mv, const FADATA& fa);

}  // namespace rvtmatch
