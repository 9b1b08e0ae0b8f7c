// What the Python module calls in the program's libraries, in one place:
// the response spectrum of the `spectrum` command, the whole run into a
// folder, and the record reader. No Python types here; module.cc turns these
// into numpy arrays and exceptions, and releases the interpreter lock around
// them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "output/summary_results.h"

namespace rvtmatch::python {

// The response spectrum of one ground-acceleration record (n samples in g,
// dt s) at the oscillator frequencies freqs (Hz), for each damping (percent
// of critical): exactly the `spectrum` command's oscillators and checks, in
// double precision, every damping and frequency in one call of the
// library. psa (g), psv (cm/s) and sd (cm) each hold damping_percent.size()
// rows of freqs.size() values, row-major; they must have that room. Refusals
// (fewer than two samples, too many sub-steps or steps, a response that is
// not finite) throw Failure with the command's message, the record named
// "acc". Not checked (the caller checks): dt > 0, 0 <= damping < 100,
// freqs > 0 and finite.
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
// text then says so (empty otherwise). Not checked as SpectrumOfRecord.
std::string SpectrumOfPair(const PairInput& pair, const std::vector<double>& damping_percent,
                           const std::vector<double>& freqs, const PairOutput& out);

struct RunRequest {
  std::string folder;                       // working folder of the run (exists)
  std::string deck;                         // input deck, absolute or relative to the folder
  std::string freq;                         // frequency list, absolute or relative to the folder
  std::string report = "report.txt";        // created new in the folder
  std::vector<std::string> catalogue_dirs;  // built-in seeds, after the folder
  bool baseline = false;
  bool preserve_seed = false;
  bool straightforward = false;
  bool csv = false;
  bool at2 = false;
  bool plot = false;
  // The acceptance check (--check NAME, --band LO,HI, --min-psd FILE):
  // check empty for none; band_lo > 0 when a band is given; min_psd
  // absolute or relative to the folder, empty for none.
  std::string check;
  double band_lo = 0.0, band_hi = 0.0;
  std::string min_psd;
};

struct RunOutcome {
  RunResults results;
  std::string summary;  // the text that --summary prints
};

// One whole run as the command line makes it in `folder`, with the outputs
// asked for: the same files, byte for byte. The run is made on a thread of
// its own whose working directory is `folder` (the thread stops sharing the
// process's directory first), so the process's working directory never
// changes and runs in several threads at once do not interfere. A failure
// throws Failure with the program's message; what was written stays. A
// check that the record fails is no failure: its verdict is in the results.
// A check the command line would refuse throws UsageError.
RunOutcome RunInFolder(const RunRequest& request);

}  // namespace rvtmatch::python
