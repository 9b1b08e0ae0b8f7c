// The CSV tables written by --csv: plain RFC 4180 text (comma separated,
// CRLF line ends, one header row naming each column with its unit, fields
// quoted only when they hold a comma, a quote or a line end), which a
// spreadsheet or pandas reads without options.
//
// BASE.spectra.csv, one row per listed oscillator:
//   frequency (Hz), period (s), target SA (g), random-vibration SA (g),
//   time-domain SA (g), time-domain / target, Fourier amplitude (g.s)
// with SV (cm/s) in place of SA (g) when the design spectrum is given as SV.
// A value the run does not have (no design spectrum, no synthesis, a zero
// target) is an empty field. Values are printed with the fewest digits that
// read back to the same single-precision number.
//
// BASE.histories.csv, one row per sample of the records written:
//   time (s), acceleration (g)[, velocity (cm/s)][, displacement (cm)]
// with time (j - 1) * DT for sample j, printed with as many decimals as DT
// needs.
//
// BASE.check.csv, with a check (--check), one row per point of its dense
// grid: frequency (Hz), period (s), target SA (g), record SA (g),
// record / target (SV in cm/s likewise), nine significant digits.
#pragma once

#include <string>
#include <string_view>

#include "output/summary_results.h"
#include "textio/outfile.h"

namespace rvtmatch {

// One field as RFC 4180 wants it: quoted, with inner quotes doubled, when it
// holds a comma, a double quote, CR or LF; as it is otherwise. Other
// control characters and bytes that are not UTF-8 are replaced first
// (PrintableText).
std::string CsvField(std::string_view text);

// The table texts.
std::string SpectraCsv(const RunResults& results);
std::string HistoriesCsv(const RunResults& results);
std::string CheckCsv(const CheckVerdict& verdict);

// Writes the table to a new file; throws Failure when the file exists or
// cannot be written (nothing is overwritten unless existing says so).
void WriteSpectraCsv(const std::string& path, const RunResults& results,
                     Existing existing = Existing::kRefuse);
void WriteHistoriesCsv(const std::string& path, const RunResults& results,
                       Existing existing = Existing::kRefuse);
void WriteCheckCsv(const std::string& path, const CheckVerdict& verdict,
                   Existing existing = Existing::kRefuse);

}  // namespace rvtmatch
