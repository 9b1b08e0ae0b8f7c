// `rvtmatch spectrum RECORD [RECORD2] [options]`: the response spectrum of a
// recorded accelerogram, or of a pair of horizontal components with their
// RotD50 and RotD100, for one or several dampings, in double precision, as
// CSV on standard output. A tool beside the run, not part of it: the run's
// own response spectrum stays single precision.
//
// The command line is ParseSpectrumOptions' (spectrum_options.h); records
// and lists are read by spectrum_record.h, the peaks are ResponsePeaksOf
// (spectrum/response_spectrum.h) as CheckedResponsePeaks checks them
// (spectrum_peaks.h).
//
// Output: RFC 4180 CSV (CRLF line ends). One record:
//   frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm
// a pair:
//   frequency_hz,period_s,psa_h1_g,psa_h2_g,rotd50_g,rotd100_g
// with damping_percent in front when more than one damping is asked; one
// row per damping and frequency (or period), dampings and frequencies in the
// order given, values with nine significant digits; a period given is turned
// into its frequency 1/T and the period column shows 1/f again. The records
// of a pair need the same time step; of unequal lengths, the common length
// is used and a warning says so.
//
// Refused before any oscillator runs: an oscillator needing more than
// kMaxRecordSubSteps sub-steps per sample, and work beyond kMaxOscillatorSteps
// steps in all. A response that does not stay finite is refused after.
//
// Returns 0; 2 for a usage error (message and usage on standard error); 1
// for a Failure while reading or computing, or a failed write to standard
// output (its message on standard error; nothing, or what was written before
// the write failed, on standard output).
#pragma once

#include <cstdint>

namespace rvtmatch {

int SpectrumCommand(int argc, char** argv);

}  // namespace rvtmatch
