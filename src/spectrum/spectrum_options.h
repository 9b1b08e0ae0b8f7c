// The command line of `rvtmatch spectrum` (argv[0] is "spectrum"):
//
//   RECORD [RECORD2] [--dt S] [--units g|m/s2|cm/s2] [--damping P[,P...]]
//   [--freqs FILE | --periods FILE] [-h | --help]
//
// Options take their value as the next argument or after '='. A usage
// error is a UsageError (common/error.h) with the message to print before the usage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spectrum/spectrum_peaks.h"
#include "spectrum/spectrum_record.h"

namespace rvtmatch {

extern const char* const kSpectrumUsage;

struct SpectrumOptions {
  std::vector<std::string> records;          // one, or a pair of components
  RecordOptions record;                      // --dt, --units
  std::vector<double> damping_percent{5.0};  // --damping, in the order given
  std::string freqs_file, periods_file;
  bool help = false;
};

SpectrumOptions ParseSpectrumOptions(int argc, char** argv);

// Below this, a damping is most likely a fraction typed where a percentage
// is asked (0.05 for 5 %).
inline constexpr double kSmallDampingPercent = 0.5;

// A warning for each damping above 0 and below kSmallDampingPercent: it is
// taken in percent, as given.
std::vector<std::string> DampingWarnings(const std::vector<double>& damping_percent);

}  // namespace rvtmatch
