// The run from top to bottom: the three files, the deck and its echo, the
// derived parameters, the seed, the controls and design spectrum, the output
// family, the random-vibration passes and listing, the time-domain passes
// and listing, the time-history files and the closing banner.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/check_verdict.h"
#include "common/kernel_path.h"
#include "common/run_options.h"
#include "output/summary_results.h"
#include "run/check.h"
#include "run/option_files.h"
#include "target/design_target.h"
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
  // --overwrite: the report and the family's data files replace regular
  // files or links of the same names (never an input of the run); otherwise
  // an existing name stops the run. A previous report is replaced only by a
  // complete one: a run that fails or is refused keeps it whole.
  bool overwrite = false;
  // The files that options write after the run: their names are checked
  // with the family's before the run.
  OptionFiles option_files;
  // How the caller spells the overwrite option, for the messages about
  // files in the way of a rerun ("remove them or rerun with --overwrite").
  const char* overwrite_spelling = "--overwrite";
  // Matched records that keep the seed's energy envelope (build-up and
  // duration): the time-domain passes start from the seed's own Fourier
  // modulus and reshape the record to the seed's envelope between passes.
  bool preserve_seed = false;
  // Each warning is printed on standard error as it arises; without, the
  // warnings are only kept (RunResults::warnings) for the caller to show.
  bool warnings_on_console = true;
  // --target: the target spectrum that replaces the deck's design points
  // (a code's spectrum is drawn for the deck's damping; a table is read
  // before the report is created).
  std::optional<TargetChoice> target;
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
// name leaves no file behind. An empty report name, or (with --overwrite) a
// report name that is an input, a folder, a device, a FIFO or a socket, is
// refused before anything is written. Once the deck has given the base and
// the keys, every output name is checked before any data file is made: the
// report's name may be none of them nor the seed's, and without
// --overwrite none of them may exist yet; a refusal there removes the
// report begun. When `results` is not null it receives what
// the outputs asked for by options show (output/summary_results.h). Every
// failure throws Failure; what was written stays written, and a failure
// after the report was created names the files the run created; a check
// asked of a deck that makes no record or reads no design spectrum throws
// ArgumentError. Returns the verdict of the check asked for (asked false
// without one); the verdict's section is in the report, before its banner.
CheckVerdict RunSequence(const RunFiles& files, const RunOptions& options,
                         RunResults* results = nullptr);

}  // namespace rvtmatch
