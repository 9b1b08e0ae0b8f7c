// The names of the files that options ask for after the run, known as soon
// as the deck has given the base name and the keys, so that a clash with
// another output or an input is found before the run. The writers of the
// options take their names from here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run_options.h"

namespace rvtmatch {

struct OptionFiles {
  bool csv = false;    // BASE.spectra.csv and, with records, BASE.histories.csv
  bool at2 = false;    // BASE.AT2 and, as KEY6 asks, BASE.VT2 and BASE.DT2
  bool plot = false;   // BASE.svg
  bool check = false;  // with csv, BASE.check.csv of the acceptance check
};

// The files the options of a run ask for.
inline OptionFiles OptionFilesOf(const RunChoices& c) { return {c.csv, c.at2, c.plot, c.check}; }

// Each name is empty when the file is not written: not asked for, or (the
// histories and the PEER records) no record of its kind is made.
struct OptionFileNames {
  std::string spectra_csv, histories_csv, check_csv;
  std::string AT2, VT2, DT2;  // acceleration, velocity, displacement
  std::string svg;
  // The names written, in the order they are written: the CSV tables, the
  // PEER records, the plot.
  std::vector<std::string> All() const;
};

// Records exist when KEY5 is not 0; KEY6 1 or 3 adds the velocity record,
// 2 or 3 the displacement record.
OptionFileNames NameOptionFiles(const OptionFiles& asked, const std::string& base, int32_t KEY5,
                                int32_t KEY6);

}  // namespace rvtmatch
