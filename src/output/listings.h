// The peak-value table of the random-vibration passes and the two spectral
// listings (random-vibration RVT and time-domain SDF), each written to the
// report and to its spectral values data file.
//
// The writers only lay out values: ratios, peaks and the spectrum come from
// the caller. The column maxima of a listing are part of the listing and are
// picked here.
#pragma once

#include <cstdint>
#include <string>

#include "common/blocks.h"
#include "textio/outfile.h"

namespace rvtmatch {

// Heading of the peak-value table (title, group titles, column names, units
// and rules), on the page of the computed output parameters.
void WritePeakTableHeader(OutputFile& report);

// One row: the pass number (0 for the first pass), then AMAX, ARMS, PFEA,
// PFZA (g, g, Hz, Hz) and VMAX, VRMS, PFEV, PFZV (cm/s, cm/s, Hz, Hz).
void WritePeakTableRow(OutputFile& report, int32_t pass, const PEAKS& p);

// The note on the '*' flag, after the last pass (also when none corrected).
void WriteFlagNote(OutputFile& report);

// What a listing shows besides the frequency list. DAMP is the damping
// fraction; iteration is NIT1 for the RVT listing and NITT for the SDF one;
// NTARG > 0 heads the TSV column (G), otherwise (CM/SEC); TSVMAX is the
// largest design value as read (0 when none was read) and stands fourth in
// the maxima line.
struct ListingInputs {
  const std::string& TITLE1;
  float DAMP;
  int32_t NFREQ;
  int32_t iteration;
  int32_t NTARG;
  float TSVMAX;
};

// Random-vibration listing: rows of FREQ, FAS, RSA, RSV, TSV, SPRAT, PERIOD
// (from SPDATA) and FLAG for entries 3..NFREQ, 50 rows a report page, the
// maxima line; the RVT spectral values file gets its three header records
// and one record per row, and is closed at the end. FLAG entries are ' ' or
// '*' ('\0' prints as a blank). sp is read for PERIOD only: the damping
// and the count come from in. NFREQ is trusted to be at most kMaxFreq (the
// frequency file reader refuses more); values too large for their fields
// print as asterisks.
void WriteRvtListing(OutputFile& report, OutputFile& file, const ListingInputs& in,
                     const FREQLIST& fl, const SPDATA& sp);

// Time-domain listing: the same layout with PAA and PRV in place of RSA and
// RSV and no flag column; the SDF spectral values file is closed at the end.
void WriteSdfListing(OutputFile& report, OutputFile& file, const ListingInputs& in,
                     const FREQLIST& fl, const SPDATA& sp);

}  // namespace rvtmatch
