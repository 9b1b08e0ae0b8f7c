// The run from top to bottom: the three files, the deck and its echo, the
// derived parameters, the seed, the controls and design spectrum, the output
// family, the random-vibration passes and listing, the time-domain passes
// and listing, the time-history files and the closing banner.
#pragma once

#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/kernel_path.h"
#include "output/family.h"
#include "timedomain/baseline.h"
#include "timedomain/time.h"

namespace rvtmatch {

struct RunFiles {
  std::string deck;    // input data file (must exist)
  std::string report;  // output data file (created new)
  std::string freq;    // frequency data file (must exist)
};

struct RunOptions {
  // Folders searched for a built-in seed file after the working directory.
  std::vector<std::string> catalogue_dirs;
  KernelPath path = KernelPath::kFast;
  // Keep copies of intermediate results in RunRecord for plots and tables.
  bool keep_record = false;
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
  // Work arrays of the time-domain stage, when the caller has them at hand
  // (in one block with the run context, fewer fresh pages to touch); the
  // run allocates its own when null.
  TimeWork* work = nullptr;
};

// The run context and the time-domain work arrays in one block.
struct RunStorage {
  RunContext ctx;
  TimeWork work;
};

// What a run leaves for the outputs asked for by options (plots, tables,
// summary). Filled only when RunOptions::keep_record is set.
struct RunRecord {
  FileFamily names;                // data file names as on disk
  std::vector<std::string> files;  // files written, in order (report first)
  std::vector<PEAKS> passes;       // peak ground motion of each random-vibration pass
  std::vector<float> model_fas;    // model spectrum at FREQ before any ratio (g.s)
  std::vector<float> model_fasg;   // model spectrum on the fine grid (g.s)
  std::vector<float> rvt_rsa, rvt_rsv, rvt_fas, rvt_sprat;  // after the last RVT pass
  std::vector<float> bin_freq;                              // FBIN (Hz), NF values
  std::vector<float> final_modulus;  // AMOD of the last synthesis (g.s), NF values
  std::vector<float> acc, vel, dis;  // records written (empty when not written)
  bool baseline = false;             // the records were baseline corrected
  BaselineResult correction;         // what the correction did (baseline only)
  RestIntegrals rest;                // the acceleration record integrated from rest
  std::vector<float> seed;           // the seed as read (g), NPIA samples, with synthesis
  bool preserve_seed = false;        // the passes kept the seed's envelope
};

// Runs once. The deck and the frequency list are opened, and the list read,
// before the report is created, so that a wrong name leaves no file behind.
// Every failure throws Failure; what was written stays written, and a
// failure after the report was created names the files the run created.
void RunSequence(const RunFiles& files, const RunOptions& options, RunContext& ctx,
                 RunRecord* record = nullptr);

}  // namespace rvtmatch
