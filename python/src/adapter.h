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
// dt s) at the oscillator frequencies freqs (Hz), for each damping (fraction
// of critical): exactly the `spectrum` command's oscillators, in double
// precision. psa (g), psv (cm/s) and sd (cm) each hold dampings.size() rows
// of freqs.size() values, row-major; they must have that room. Not checked
// (the caller checks): dt > 0, 0 <= damping < 1, freqs > 0 and finite.
void SpectrumOfRecord(const double* acc_g, size_t n, double dt, const std::vector<double>& dampings,
                      const std::vector<double>& freqs, double* psa, double* psv, double* sd);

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
// throws Failure with the program's message; what was written stays.
RunOutcome RunInFolder(const RunRequest& request);

}  // namespace rvtmatch::python
