// Input files of the `spectrum` command: the ground-acceleration record and
// the lists of oscillator frequencies or periods. Every failure is a Failure
// naming the file, the line and what is wrong there.
//
// Record: a PEER NGA-West2 .AT2 file, recognised by its fourth line holding
// "NPTS" and "DT" (either "NPTS=  n, DT=   dt SEC" or the older
// "n  dt  NPTS, DT"): three free header lines, that line, then NPTS samples
// in g, any number to a line; DT (s) and NPTS come from the header, and the
// count must match. Any other file is plain numbers in g separated by blanks,
// tabs or line ends, and the time step must be given (dt_option). Numbers
// are decimal, with an E (or Fortran D) exponent allowed; they must be
// finite; a record needs at least two samples.
//
// Lists: one positive, finite number per line (blank lines skipped).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rvtmatch {

struct GroundRecord {
  std::vector<double> acc_g;  // samples, g
  double dt = 0.0;            // s
  bool peer = false;          // read as a PEER .AT2 file
};

// dt_option: the --dt value; required for plain numbers, refused for a
// PEER file (whose header gives DT).
GroundRecord ReadGroundRecord(const std::string& path, std::optional<double> dt_option);

// what names the values in diagnostics ("frequency", "period").
std::vector<double> ReadPositiveList(const std::string& path, const std::string& what);

}  // namespace rvtmatch
