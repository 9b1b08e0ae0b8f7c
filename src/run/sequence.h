// The run from top to bottom: the three files, the deck and its echo, the
// derived parameters, the seed, the controls and design spectrum, the output
// family, the random-vibration passes and listing, the time-domain passes
// and listing, the time-history files and the closing banner.
#pragma once

#include <string>
#include <vector>

#include "common/check_verdict.h"
#include "common/kernel_path.h"
#include "common/run_options.h"
#include "output/summary_results.h"
#include "run/check.h"
#include "timedomain/pair_match.h"

namespace rvtmatch {

struct RunFiles {
  std::string deck;    // input data file (must exist)
  std::string report;  // output data file (created new)
  std::string freq;    // frequency data file (must exist)
};

struct RunOptions {
  // Folders searched for a built-in seed file after the working directory.
  std::vector<std::string> catalogue_dirs;
  // The kernels of the run (common/kernel_path.h), chosen at its start.
  KernelPath path = KernelPath::kFast;
  // Records at rest at both ends: the acceleration record is baseline
  // corrected in every time-domain pass, and the velocity and displacement
  // records are its integrals from rest (the normalising factors of velocity
  // and displacement then do not apply).
  bool baseline = false;
  // --overwrite: the report and the family's data files replace files of
  // the same names (never an input of the run); otherwise an existing name
  // stops the run.
  bool overwrite = false;
  // Matched records that keep the seed's energy envelope (build-up and
  // duration): the time-domain passes start from the seed's own Fourier
  // modulus and reshape the record to the seed's envelope between passes.
  bool preserve_seed = false;
  // Each warning is printed on standard error as it arises; without, the
  // warnings are only kept (RunResults::warnings) for the caller to show.
  bool warnings_on_console = true;
  // The acceptance check of the acceleration record written (--check); it
  // needs a synthesis and a design spectrum.
  CheckOptions check;
  // --pair: the second horizontal component's file (empty: a single
  // component), and the spectrum of the pair the design spectrum targets.
  std::string pair;
  RotDKind rotd = RotDKind::kRotD100;
};

// The options of the run that the choices of the command line or of a
// Python call ask for (the catalogue folders are the caller's).
RunOptions RunOptionsOf(const RunChoices& choices);

// Runs once, in blocks of its own. The deck and the frequency list are
// opened, and the list read, before the report is created, so that a wrong
// name leaves no file behind. When `results` is not null it receives what
// the outputs asked for by options show (output/summary_results.h). Every
// failure throws Failure; what was written stays written, and a failure
// after the report was created names the files the run created; a check
// asked of a deck that makes no record or reads no design spectrum throws
// ArgumentError. Returns the verdict of the check asked for (asked false
// without one); the verdict's section is in the report, before its banner.
CheckVerdict RunSequence(const RunFiles& files, const RunOptions& options,
                         RunResults* results = nullptr);

}  // namespace rvtmatch
