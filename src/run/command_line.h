// The run's command line, its --help and the checks of its options, all
// read from the one table of options (common/run_options.h). The Python
// module sets the same choices by keyword through SetFlag and
// SetPeriodRange and checks them with CheckChoices, so both entry points
// refuse the same things.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/run_options.h"

namespace rvtmatch {

struct CommandLine {
  std::vector<std::string> names;  // positional arguments
  bool help = false;
  bool version = false;
  RunChoices choices;
  std::string error;  // what was wrong with the command line, in one line; empty when right
};

// How a message names an option: as typed on the command line or as a
// keyword of the Python module's run().
enum class Spelling { kCommandLine, kKeyword };

std::string OptionName(const OptionSpec& option, Spelling spelling);

// The whole --help text, its option lines made from kRunOptions.
std::string UsageText();

// argv[1..argc-1]: options in any position, and none or three file names.
// Never throws; the first thing wrong goes to `error`.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The same without the check of the count of names (the suite's command
// line has a deck, a list and any number of seeds).
CommandLine ParseOptionWords(int argc, const char* const* argv);

// The option spelled `keyword` in Python (only those with HasKeyword), or
// null.
const OptionSpec* OptionOfKeyword(std::string_view keyword);

// Sets a flag option (OptionType::kFlag).
void SetFlag(RunChoices& choices, const OptionSpec& option, bool on);

// Sets the period range of the match check: throws ArgumentError unless
// 0 < tmin_s < tmax_s and tmax_s is finite.
void SetPeriodRange(RunChoices& choices, const OptionSpec& option, double tmin_s, double tmax_s,
                    Spelling spelling);

// Sets the target spectrum: throws ArgumentError when `choice` is not one
// that ParseTargetChoice (target/design_target.h) takes.
void SetTarget(RunChoices& choices, const OptionSpec& option, const std::string& choice,
               Spelling spelling);

// The command-line words that give the same choices again (as a suite
// hands them to each of its runs), --target left out.
std::vector<std::string> OptionWordsOf(const RunChoices& choices);

// Sets the check's name ("band" or "srp371"), its band (0 < lo < hi,
// finite) or its table of a minimum PSD (a file name, not empty): throw
// ArgumentError for anything else.
void SetCheckName(RunChoices& choices, const OptionSpec& option, const std::string& name,
                  Spelling spelling);
void SetRatioRange(RunChoices& choices, const OptionSpec& option, double lo, double hi,
                   Spelling spelling);
void SetFile(RunChoices& choices, const OptionSpec& option, const std::string& path,
             Spelling spelling);
// --rotd: 50 or 100; any other percentage is refused.
void SetRotD(RunChoices& choices, const OptionSpec& option, int32_t percent, Spelling spelling);

// The checks between options: a period range limits the match of the
// summary or of the check and needs one of them; a band belongs to the
// check band, a minimum PSD to the check srp371. Throws ArgumentError naming
// the options.
void CheckChoices(const RunChoices& choices, Spelling spelling);

}  // namespace rvtmatch
