#include "run/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/error.h"
#include "run/check.h"
#include "target/design_target.h"

namespace rvtmatch {
namespace {

constexpr const char* kUsageHead =
    "Usage: rvtmatch [OPTIONS] [DECK REPORT FREQS]\n"
    "       rvtmatch spectrum RECORD [RECORD2] [--dt S] [--units g|m/s2|cm/s2]\n"
    "                         [--damping P[,P...]] [--freqs FILE | --periods FILE]\n"
    "       rvtmatch suite DECK FREQS SEED... [--pairs] [--code ec8|asce7-22] [OPTIONS]\n"
    "\n"
    "Builds the Fourier spectrum of an earthquake scenario, estimates peak motions and the\n"
    "response spectrum by random-vibration theory, matches a design spectrum, and synthesises\n"
    "matched acceleration, velocity and displacement time histories.\n"
    "\n"
    "Without file names the program asks for the three names on the console:\n"
    "  INPUT  DATA FILE NAME           the input deck (must exist)\n"
    "  OUTPUT DATA FILE NAME           the report (created; must not exist yet, and is\n"
    "                                  none of the inputs or the run's data file names)\n"
    "  INPUT FREQUENCY DATA FILE NAME  the frequency list (must exist)\n"
    "With three names it takes them in that order and asks nothing.\n"
    "\n"
    "A record fit for dynamic analysis (at rest at both ends, the seed's build-up and\n"
    "duration kept, judged by the US NRC SRP 3.7.1 criteria at 100 points per decade):\n"
    "  rvtmatch --baseline --preserve-seed --check srp371 DECK REPORT FREQS\n"
    "\n"
    "Output data files are named from the deck's second title line and created new; an\n"
    "existing file is never overwritten unless --overwrite is given. Built-in seed files are\n"
    "read from the working directory when present there, otherwise from the catalogue\n"
    "installed with the program. BASE is the base of the data file names (the deck's second\n"
    "title line up to its first blank); the files of the options are written after the run.\n"
    "\n"
    "Options (in any position, with the three names or with the dialogue):\n";

constexpr const char* kUsageTail =
    "\n"
    "Commands:\n"
    "  spectrum RECORD [RECORD2]\n"
    "                     response spectrum of one acceleration record, or RotD50 and RotD100\n"
    "                     of a pair of horizontal components, as CSV on standard output\n"
    "                     ('rvtmatch spectrum --help' shows its options)\n"
    "  suite DECK FREQS SEED...\n"
    "                     one run of the deck per seed, in parallel, judged together by\n"
    "                     a code's rule ('rvtmatch suite --help' shows its options)\n"
    "\n"
    "Exit status: 0 done, 1 a failure, 2 a wrong command line, 3 a record that fails the\n"
    "check asked for.\n"
    "\n"
    "The input deck and the frequency list are described in docs/deck.md, the report and\n"
    "every file in docs/outputs.md (installed under share/doc/rvtmatch).\n";

// The column where the help of each option starts.
constexpr size_t kHelpColumn = 21;

std::string OptionLines(const OptionSpec& o) {
  std::string head = "  ";
  if (!o.alias.empty()) {
    head += o.alias;
    head += ", ";
  }
  head += o.name;
  if (!o.value.empty()) {
    head += ' ';
    head += o.value;
  }
  // A spelling that leaves no blank before the help column gets a line of its own.
  if (head.size() + 1 > kHelpColumn) {
    head += '\n';
    head.append(kHelpColumn, ' ');
  } else {
    head.append(kHelpColumn - head.size(), ' ');
  }
  std::string text = head;
  for (const char c : o.help) {
    text += c;
    if (c == '\n') text.append(kHelpColumn, ' ');
  }
  return text + "\n";
}

// The option typed as `arg` ("--name" or, for a valued option,
// "--name=VALUE"), or null.
const OptionSpec* OptionTyped(const std::string& arg) {
  for (const OptionSpec& o : kRunOptions) {
    if (arg == o.name || (!o.alias.empty() && arg == o.alias)) return &o;
    if (!o.value.empty() && arg.size() > o.name.size() && arg.starts_with(o.name) &&
        arg[o.name.size()] == '=') {
      return &o;
    }
  }
  return nullptr;
}

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0';
}

// "TMIN,TMAX" of --match-range into the choices; false when it is not two
// numbers or not a range of periods.
bool ParsePeriodRange(const OptionSpec& o, const std::string& text, RunChoices& choices) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  double tmin = 0.0, tmax = 0.0;
  if (!ParseNumber(text.substr(0, comma), tmin) || !ParseNumber(text.substr(comma + 1), tmax)) {
    return false;
  }
  try {
    SetPeriodRange(choices, o, tmin, tmax, Spelling::kCommandLine);
  } catch (const ArgumentError&) {
    return false;
  }
  return true;
}

// "LO,HI" of --band into the choices; false when it is not two numbers or
// not a band.
bool ParseRatioRange(const OptionSpec& o, const std::string& text, RunChoices& choices) {
  const size_t comma = text.find(',');
  double lo = 0.0, hi = 0.0;
  if (comma == std::string::npos || !ParseNumber(text.substr(0, comma), lo) ||
      !ParseNumber(text.substr(comma + 1), hi)) {
    return false;
  }
  try {
    SetRatioRange(choices, o, lo, hi, Spelling::kCommandLine);
  } catch (const ArgumentError&) {
    return false;
  }
  return true;
}

// The value of a valued option: after '=' or the next argument.
std::string ValueOf(const OptionSpec& o, const std::string& arg, int argc, const char* const* argv,
                    int& i) {
  if (arg.size() > o.name.size()) return arg.substr(o.name.size() + 1);
  return i + 1 < argc ? argv[++i] : "";
}

}  // namespace

std::string OptionName(const OptionSpec& option, Spelling spelling) {
  return spelling == Spelling::kCommandLine ? std::string(option.name) : KeywordOf(option);
}

std::string UsageText() {
  std::string text = kUsageHead;
  for (const OptionSpec& o : kRunOptions) text += OptionLines(o);
  return text + kUsageTail;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl = ParseOptionWords(argc, argv);
  if (cl.names.size() != 0 && cl.names.size() != 3 && cl.error.empty()) {
    std::string given;
    for (const std::string& n : cl.names) given += " '" + n + "'";
    cl.error =
        "expected the three file names DECK REPORT FREQS (or none, to be asked for them), got " +
        std::to_string(cl.names.size()) + ":" + given;
  }
  return cl;
}

CommandLine ParseOptionWords(int argc, const char* const* argv) {
  CommandLine cl;
  const auto fail = [&cl](const std::string& what) {
    if (cl.error.empty()) cl.error = what;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const OptionSpec* o = OptionTyped(a);
    if (o == nullptr) {
      if (a.size() > 1 && a[0] == '-') {
        fail("unknown option '" + a + "'");
      } else {
        cl.names.push_back(a);
      }
      continue;
    }
    switch (o->type) {
      case OptionType::kHelp:
        cl.help = true;
        break;
      case OptionType::kVersion:
        cl.version = true;
        break;
      case OptionType::kFlag:
        SetFlag(cl.choices, *o, true);
        break;
      case OptionType::kPeriodRange: {
        const std::string value = ValueOf(*o, a, argc, argv, i);
        cl.choices.*(o->field) = true;
        if (!ParsePeriodRange(*o, value, cl.choices)) {
          fail(std::string(o->name) +
               " wants two periods in seconds, TMIN,TMAX with 0 < TMIN < TMAX; got '" + value +
               "'");
        }
        break;
      }
      case OptionType::kTarget: {
        const std::string value = ValueOf(*o, a, argc, argv, i);
        try {
          SetTarget(cl.choices, *o, value, Spelling::kCommandLine);
        } catch (const ArgumentError& e) {
          fail(e.what());
        }
        break;
      }
      case OptionType::kRatioRange: {
        const std::string value = ValueOf(*o, a, argc, argv, i);
        cl.choices.*(o->field) = true;
        if (!ParseRatioRange(*o, value, cl.choices)) {
          fail(std::string(o->name) + " wants two ratios LO,HI with 0 < LO < HI; got '" + value +
               "'");
        }
        break;
      }
      case OptionType::kRotD: {
        const std::string value = ValueOf(*o, a, argc, argv, i);
        try {
          SetRotD(cl.choices, *o,
                  value == "50"    ? 50
                  : value == "100" ? 100
                                   : 0,
                  Spelling::kCommandLine);
        } catch (const ArgumentError& e) {
          fail(e.what());
        }
        break;
      }
      case OptionType::kCheckName:
      case OptionType::kFile: {
        const std::string value = ValueOf(*o, a, argc, argv, i);
        try {
          if (o->type == OptionType::kCheckName) {
            SetCheckName(cl.choices, *o, value, Spelling::kCommandLine);
          } else {
            SetFile(cl.choices, *o, value, Spelling::kCommandLine);
          }
        } catch (const ArgumentError& e) {
          fail(e.what());
        }
        break;
      }
    }
  }
  try {
    CheckChoices(cl.choices, Spelling::kCommandLine);
  } catch (const ArgumentError& e) {
    fail(e.what());
  }
  return cl;
}

const OptionSpec* OptionOfKeyword(std::string_view keyword) {
  for (const OptionSpec& o : kRunOptions) {
    if (HasKeyword(o) && KeywordOf(o) == keyword) return &o;
  }
  return nullptr;
}

void SetFlag(RunChoices& choices, const OptionSpec& option, bool on) {
  if (option.type != OptionType::kFlag) {
    throw ArgumentError(std::string(option.name) + " is not an option without a value");
  }
  choices.*(option.field) = on;
}

void SetPeriodRange(RunChoices& choices, const OptionSpec& option, double tmin_s, double tmax_s,
                    Spelling spelling) {
  if (option.type != OptionType::kPeriodRange) {
    throw ArgumentError(OptionName(option, spelling) + " takes no period range");
  }
  if (!(tmin_s > 0.0 && tmin_s < tmax_s && std::isfinite(tmax_s))) {
    throw ArgumentError(OptionName(option, spelling) +
                        " wants two periods in seconds, TMIN,TMAX with 0 < TMIN < TMAX");
  }
  choices.*(option.field) = true;
  choices.match.tmin_s = tmin_s;
  choices.match.tmax_s = tmax_s;
}

void SetTarget(RunChoices& choices, const OptionSpec& option, const std::string& choice,
               Spelling spelling) {
  if (option.type != OptionType::kTarget) {
    throw ArgumentError(OptionName(option, spelling) + " takes no target spectrum");
  }
  ParseTargetChoice(choice);
  choices.*(option.field) = true;
  choices.target_text = choice;
}

std::vector<std::string> OptionWordsOf(const RunChoices& choices) {
  std::vector<std::string> words;
  for (const OptionSpec& o : kRunOptions) {
    if (o.field == nullptr || !(choices.*(o.field))) continue;
    char range[80];
    switch (o.type) {
      case OptionType::kFlag:
        words.emplace_back(o.name);
        break;
      case OptionType::kPeriodRange:
        std::snprintf(range, sizeof range, "=%.17g,%.17g", choices.match.tmin_s,
                      choices.match.tmax_s);
        words.push_back(std::string(o.name) + range);
        break;
      case OptionType::kRatioRange:
        std::snprintf(range, sizeof range, "=%.17g,%.17g", choices.band_lo, choices.band_hi);
        words.push_back(std::string(o.name) + range);
        break;
      case OptionType::kCheckName:
        words.push_back(std::string(o.name) +
                        (choices.check_name == CheckName::kSrp371 ? "=srp371" : "=band"));
        break;
      case OptionType::kFile:
        // The runs start in folders of their own: the file by its full name.
        words.push_back(std::string(o.name) + "=" +
                        std::filesystem::absolute(
                            o.field == &RunChoices::pair ? choices.pair_file : choices.min_psd_file)
                            .string());
        break;
      case OptionType::kRotD:
        words.push_back(std::string(o.name) + "=" + std::to_string(choices.rotd_percent));
        break;
      case OptionType::kTarget:
      case OptionType::kHelp:
      case OptionType::kVersion:
        break;
    }
  }
  return words;
}

void SetCheckName(RunChoices& choices, const OptionSpec& option, const std::string& name,
                  Spelling spelling) {
  const std::optional<CheckName> check = CheckNameOf(name);
  if (option.type != OptionType::kCheckName || !check) {
    throw ArgumentError(OptionName(option, spelling) +
                        " wants the name of a check, band or srp371; got '" + name + "'");
  }
  choices.*(option.field) = true;
  choices.check_name = *check;
}

void SetRatioRange(RunChoices& choices, const OptionSpec& option, double lo, double hi,
                   Spelling spelling) {
  if (option.type != OptionType::kRatioRange || !(lo > 0.0 && lo < hi && std::isfinite(hi))) {
    throw ArgumentError(OptionName(option, spelling) + " wants two ratios LO,HI with 0 < LO < HI");
  }
  choices.*(option.field) = true;
  choices.band_lo = lo;
  choices.band_hi = hi;
}

void SetFile(RunChoices& choices, const OptionSpec& option, const std::string& path,
             Spelling spelling) {
  if (option.type != OptionType::kFile || path.empty()) {
    throw ArgumentError(OptionName(option, spelling) + " wants the name of a file");
  }
  choices.*(option.field) = true;
  (option.field == &RunChoices::pair ? choices.pair_file : choices.min_psd_file) = path;
}

void SetRotD(RunChoices& choices, const OptionSpec& option, int32_t percent, Spelling spelling) {
  if (option.type != OptionType::kRotD || (percent != 50 && percent != 100)) {
    throw ArgumentError(OptionName(option, spelling) + " wants 50 or 100");
  }
  choices.*(option.field) = true;
  choices.rotd_percent = percent;
}

void CheckChoices(const RunChoices& choices, Spelling spelling) {
  const auto name = [spelling](bool RunChoices::*field) {
    return OptionName(OptionOf(field), spelling);
  };
  if (choices.match_range && !choices.summary && !choices.check) {
    throw ArgumentError(name(&RunChoices::match_range) + " limits the match of " +
                        name(&RunChoices::summary) + " or " + name(&RunChoices::check) +
                        "; give one of them too");
  }
  const std::string check = name(&RunChoices::check);
  if (choices.band && !(choices.check && choices.check_name == CheckName::kBand)) {
    throw ArgumentError(name(&RunChoices::band) + " sets the limits of " + check +
                        " band; srp371 fixes its own (0.90 to 1.30)");
  }
  if (choices.rotd && !choices.pair) {
    throw ArgumentError(name(&RunChoices::rotd) + " names the target of a pair; give " +
                        name(&RunChoices::pair) + " FILE too");
  }
  if (choices.min_psd && !(choices.check && choices.check_name == CheckName::kSrp371)) {
    throw ArgumentError(name(&RunChoices::min_psd) + " is a criterion of " + check +
                        " srp371; give " + check + " srp371 too");
  }
}

}  // namespace rvtmatch
