// The input deck and its echo: the frequency data file, deck records 1 to 9,
// the first two report pages up to the derived-parameter lines.
#pragma once

#include "common/blocks.h"
#include "textio/lines.h"
#include "textio/outfile.h"

namespace rvtmatch {

// Reads one frequency per line (columns 1-10, F10.3) until the end of the
// file into FREQ and sets NFREQ. More than 350 values are refused.
void ReadFrequencyFile(LineReader& in, FREQLIST& fl, SPDATA& sp);

// Deck records 1 to 6: titles, source, Q and magnitude, damping and filters,
// the six keys. Values that make the computation undefined (or endless: an
// fmax order beyond 1000) are refused here, before anything is computed.
void ReadDeckHead(LineReader& deck, MAINVARS& mv, FADATA& fa);

// Number of the deck's last record for these keys: 15 with synthesis
// (KEY5 not 0); otherwise 9, 8 or 6 as KEY2 and KEY1 ask for records 9 and 7-8.
int LastDeckRecord(const MAINVARS& mv, const FADATA& fa);

// First report page: page header, common output file name, input parameters
// and function keys.
void WriteFirstPage(OutputFile& report, const MAINVARS& mv, const FADATA& fa);

// Second report page up to the key descriptions: reads the site records
// (KEY1 not 0) and the amplification table (KEY2 not 0) as it prints them.
void WriteKeyDescriptions(LineReader& deck, OutputFile& report, MAINVARS& mv, FADATA& fa,
                          SMDATA& sm, AMDATA& am);

// The attenuation, Herrmann-term and source-duration lines.
void WriteDerivedLines(OutputFile& report, const MAINVARS& mv);

// The computed output parameter block that opens the results page.
void WriteComputedParameters(OutputFile& report, const MAINVARS& mv, const FADATA& fa);

}  // namespace rvtmatch
