// What the Python module calls in the program's libraries, in one place:
// the response spectrum of the `spectrum` command, the whole run into a
// folder, and the record reader. No Python types here; module.cc turns these
// into numpy arrays and exceptions, and releases the interpreter lock around
// them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run/program.h"
#include "run/sequence.h"

namespace rvtmatch::python {

// The response spectrum of one ground-acceleration record (n samples in g,
// dt s) at the oscillator frequencies freqs (Hz), for each damping (percent
// of critical): exactly the `spectrum` command's oscillators and checks, in
// double precision, every damping and frequency in one call of the
// library. psa (g), psv (cm/s) and sd (cm) each hold damping_percent.size()
// rows of freqs.size() values, row-major; they must have that room. The
// arguments are checked as the command checks its own (spectrum_peaks.h:
// ArgumentError for a step, a sample, a damping or a frequency outside the
// definition); refusals of the computation (fewer than two samples, too
// many sub-steps or steps, a response that is not finite) throw Failure
// with the command's message, the record named "acc".
void SpectrumOfRecord(const double* acc_g, size_t n, double dt,
                      const std::vector<double>& damping_percent, const std::vector<double>& freqs,
                      double* psa, double* psv, double* sd);

// A pair of horizontal components (g) with their own step (s).
struct PairInput {
  const double* acc1;
  size_t n1;
  double dt1;
  const double* acc2;
  size_t n2;
  double dt2;
};

// Where the pair's values go (g): damping rows of frequency columns each.
struct PairOutput {
  double* psa1;
  double* psa2;
  double* rotd50;
  double* rotd100;
};

// The `spectrum` command's pair: each component's PSA, RotD50 and RotD100
// for every damping (percent) and frequency (Hz), as SpectrumOfRecord lays
// them out, in one call of the library. The components are named "acc1" and
// "acc2" in messages; different steps are refused as the command refuses
// them, and of different lengths the common length is used: the returned
// text then says so (empty otherwise). Checked as SpectrumOfRecord.
std::string SpectrumOfPair(const PairInput& pair, const std::vector<double>& damping_percent,
                           const std::vector<double>& freqs, const PairOutput& out);

// Refuses (ArgumentError) a report name that is not the name of a file in
// the working folder: empty, ".", "..", or holding a '/' (a path that could
// lead out of the folder, an absolute one among them).
void CheckReportName(const std::string& report);

// One whole run as the command line makes it (RunRequested, with the
// request's for_caller set here) in `folder`, whose relative names the
// request's files may be: the same files, byte for byte. The run is made on a thread of
// its own whose working directory is `folder` (the thread stops sharing the
// process's directory first), so the process's working directory never
// changes and runs in several threads at once do not interfere. The
// warnings go to outcome.results.warnings, not to standard error. A
// failure throws Failure with the program's message; what was written
// stays, and `outcome` holds the warnings given before it.
void RunInFolder(const std::string& folder, RunRequest request, RunOutcome& outcome);

}  // namespace rvtmatch::python
