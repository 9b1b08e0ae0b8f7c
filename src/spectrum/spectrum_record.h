// Input files of the `spectrum` command: ground-acceleration records and the
// lists of oscillator frequencies or periods. Files are read piece by piece
// (NumberStream) and no further than the limits below; every failure is a
// Failure naming the file, the line and what is wrong there.
//
// A record is one of:
// - a PEER NGA-West2 file, recognised by its fourth line holding "NPTS" and
//   "DT" (either "NPTS=  n, DT=   dt SEC" or the older "n  dt  NPTS, DT"):
//   three free header lines, that line, then NPTS samples in g, any number
//   to a line; DT (s) and NPTS come from the header and the count must
//   match. A header naming velocity or displacement is refused.
// - a plain file of time and acceleration: every line that holds numbers
//   holds two, and there are at least two such lines. The step is the mean
//   step of the time column, to nine significant digits; every time must
//   lie within kTimeColumnTolerance of a step from where the uniform grid
//   puts it.
// - plain samples: any other file of numbers; the step comes from --dt.
// In plain files blank lines and lines starting with '#' are skipped, and
// acceleration is in g, m/s² or cm/s² (1 g = 981 cm/s², the program's own
// value). --dt is refused where the file gives the step, --units for a
// PEER file. A record needs at least two samples and at most
// kMaxRecordSamples.
//
// A list holds one positive number per line (blank and '#' lines skipped),
// at most kMaxListEntries of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvtmatch {

inline constexpr int64_t kMaxRecordSamples = 10'000'000;
inline constexpr int64_t kMaxListEntries = 10'000;
inline constexpr double kTimeColumnTolerance = 0.01;  // of one step

enum class AccelerationUnit { kG, kMetresPerSecond2, kCentimetresPerSecond2 };

enum class RecordLayout { kPeer, kTimeAndAcceleration, kSamples };

struct GroundRecord {
  std::string path;
  std::vector<double> acc_g;  // samples, g
  double dt = 0.0;            // s
  RecordLayout layout = RecordLayout::kSamples;
};

struct RecordOptions {
  std::optional<double> dt;               // --dt (s)
  std::optional<AccelerationUnit> units;  // --units
};

// The unit spelled "g", "m/s2" or "cm/s2"; none for any other text.
std::optional<AccelerationUnit> AccelerationUnitNamed(std::string_view text);

// Refuses a step given in options that CheckTimeStep (spectrum_peaks.h)
// refuses before the file is opened.
GroundRecord ReadGroundRecord(const std::string& path, const RecordOptions& options);

// The step (s) of a time column that ascends evenly: the mean step to nine
// significant digits, every time within kTimeColumnTolerance of a step of
// the uniform grid from the first. Refuses one that does not increase or is
// not uniform, naming path and the row.
double UniformTimeStep(const std::string& path, const std::vector<double>& times);

// Samples in `unit` turned into g (1 g = 981 cm/s²).
void AccelerationInG(AccelerationUnit unit, std::vector<double>& acc);

// what names the values in diagnostics ("frequency", "period").
std::vector<double> ReadPositiveList(const std::string& path, const std::string& what);

}  // namespace rvtmatch
