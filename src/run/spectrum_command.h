// `rvtmatch spectrum RECORD [options]`: the 5 %-damped (or other) response
// spectrum of a recorded accelerogram, in double precision, as CSV on
// standard output. A tool beside the run, not part of it: the run's own
// response spectrum stays single precision.
//
// argv[0] is "spectrum". Options: --dt S (time step of plain samples),
// --damping PERCENT (default 5), --freqs FILE (Hz, one per line) or
// --periods FILE (s, one per line), default 100 frequencies log-spaced from
// 0.1 to 100 Hz; -h/--help prints the usage. RECORD is read by
// ReadGroundRecord (spectrum_record.h); the spectrum is ResponseSpectrum
// (timedomain/response_spectrum.h).
//
// Output: RFC 4180 CSV (CRLF line ends), header
//   frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm
// then one row per frequency (or period) in the order given, values with
// nine significant digits; a period given is turned into its frequency 1/T
// and the period column shows 1/f again.
//
// Returns 0; 2 for a usage error (message and usage on standard error); 1
// for a Failure while reading (its message on standard error, nothing on
// standard output).
#pragma once

namespace rvtmatch {

int SpectrumCommand(int argc, char** argv);

}  // namespace rvtmatch
