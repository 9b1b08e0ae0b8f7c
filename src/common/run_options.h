// The options of a run, declared once. Each entry of kRunOptions names an
// option, its type, its default and its help text; the command line parser,
// its --help, the keywords of the Python module's run() and the summary's
// mentions of options all read this table, so none of them can name an
// option the others do not know.
//
// Spellings: on the command line "--preserve-seed", as a Python keyword
// "preserve_seed" (the name without its dashes, '-' read as '_').
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "common/check_verdict.h"

namespace rvtmatch {

// The oscillators the summary's match check covers, by period.
struct MatchWindow {
  // Periods (s) of the oscillators checked, edges included; by default all.
  double tmin_s = 0.0;
  double tmax_s = std::numeric_limits<double>::infinity();
  float band_lo = 0.9f;
  float band_hi = 1.3f;
  bool all() const { return tmin_s == 0.0 && tmax_s == std::numeric_limits<double>::infinity(); }
};

// What the options of one run ask for; every field is off by default.
struct RunChoices {
  bool plot = false;             // BASE.svg after the run
  bool csv = false;              // BASE.spectra.csv and, with records, BASE.histories.csv
  bool summary = false;          // the summary on standard output
  bool baseline = false;         // records at rest at both ends
  bool preserve_seed = false;    // the seed's build-up and duration kept
  bool at2 = false;              // BASE.AT2 and, as KEY6 asks, BASE.VT2 and BASE.DT2
  bool match_range = false;      // `match` was given
  bool overwrite = false;        // replace files of the run's own names (never an input)
  bool straightforward = false;  // the plain single-threaded kernels
  bool target = false;           // `target_text` replaces the deck's design spectrum
  MatchWindow match;             // the periods the summary's match check covers
  std::string target_text;       // --target as given (target/design_target.h)
  // The acceptance check of the record written (--check, --band, --min-psd).
  bool check = false;  // `check` was given
  CheckName check_name = CheckName::kBand;
  bool band = false;  // `band` was given
  double band_lo = 0.90, band_hi = 1.30;
  bool min_psd = false;  // `min_psd` was given
  std::string min_psd_file;
  // Two horizontal components matched together (--pair, --rotd): the
  // deck's seed is the first, pair_file the second; the design spectrum is
  // the target of the pair's RotD100, or of its RotD50.
  bool pair = false;  // `pair` was given
  std::string pair_file;
  bool rotd = false;  // `rotd` was given
  int32_t rotd_percent = 100;
};

enum class OptionType {
  kFlag,         // no value; sets its field of RunChoices
  kPeriodRange,  // TMIN,TMAX in seconds, 0 < TMIN < TMAX: RunChoices::match
  kTarget,       // a target spectrum (target/design_target.h): RunChoices::target_text
  kCheckName,    // band or srp371: RunChoices::check_name
  kRatioRange,   // LO,HI, 0 < LO < HI: RunChoices::band_lo, band_hi
  kFile,         // a file name: RunChoices::min_psd_file or pair_file
  kRotD,         // 50 or 100: RunChoices::rotd_percent
  kHelp,         // the command line only: show the help and exit
  kVersion,      // the command line only: show the version and exit
};

struct OptionSpec {
  std::string_view name;   // command-line spelling, "--plot"
  std::string_view alias;  // a short spelling, "-h", or empty
  OptionType type;
  std::string_view value;          // what --help shows after the name, "TMIN,TMAX"
  std::string_view default_value;  // the default as Python writes it: "False", "None"
  std::string_view help;           // the help text, lines separated by '\n'
  bool RunChoices::*field;         // what the option turns on; null for help and version
  // Its value names a file from the caller's folder (a Python call's
  // current directory), which the Python module makes absolute before the
  // run enters its working folder; a pair's second component, like the
  // seed, is found in the working folder instead.
  bool caller_file = false;
};

inline constexpr OptionSpec kRunOptions[] = {
    {"--plot", "", OptionType::kFlag, "", "False",
     "after the run, write BASE.svg: response spectra, Fourier\n"
     "amplitudes, the ratio to the target, the records written and the\n"
     "peaks of each pass (1200 x 1605 px; 1200 x 945 without records)",
     &RunChoices::plot},
    {"--csv", "", OptionType::kFlag, "", "False",
     "after the run, write BASE.spectra.csv and, with time histories,\n"
     "BASE.histories.csv",
     &RunChoices::csv},
    {"--summary", "", OptionType::kFlag, "", "False",
     "after the run, print a short summary on standard output", &RunChoices::summary},
    {"--baseline", "", OptionType::kFlag, "", "False",
     "records at rest at both ends: the acceleration record is baseline\n"
     "corrected in every time-domain pass (the match holds for the\n"
     "corrected record) and the velocity and displacement records are its\n"
     "integrals from rest (their normalising factors then do not apply)",
     &RunChoices::baseline},
    {"--preserve-seed", "", OptionType::kFlag, "", "False",
     "matched records that keep the seed's build-up and duration: the\n"
     "time-domain passes start from the seed's own Fourier amplitudes and\n"
     "restore the seed's energy envelope between passes",
     &RunChoices::preserve_seed},
    {"--at2", "", OptionType::kFlag, "", "False",
     "after the run, write BASE.AT2 (acceleration, g) and, as KEY6 asks,\n"
     "BASE.VT2 (cm/s) and BASE.DT2 (cm) in the PEER NGA-West2 layout",
     &RunChoices::at2},
    {"--check", "", OptionType::kCheckName, "NAME", "None",
     "after the run, judge the acceleration record written at 100 points\n"
     "per decade against the design spectrum: band (every ordinate within\n"
     "--band of the target) or srp371 (0.90 to 1.30 from 0.1 to 50 Hz, at\n"
     "most 9 adjacent points below the target, DT <= 0.01 s, 20 s or\n"
     "longer); the verdict on standard error, in the summary and the\n"
     "report; exit status 3 when the record fails (every file written)",
     &RunChoices::check},
    {"--band", "", OptionType::kRatioRange, "LO,HI", "None",
     "with --check band: the limits of the ratio (default 0.90,1.30)", &RunChoices::band},
    {"--min-psd", "", OptionType::kFile, "FILE", "None",
     "with --check srp371: also the PSD of the strong motion (5-75 %\n"
     "Arias), averaged over +-20 % in frequency, at or above this table of\n"
     "frequency (Hz) and one-sided PSD (g^2/Hz) from 0.3 Hz up",
     &RunChoices::min_psd, true},
    {"--pair", "", OptionType::kFile, "FILE", "None",
     "match two horizontal components together: the deck's seed file is\n"
     "the first, FILE (PEER .AT2, or the layout of deck records 10 and 11)\n"
     "the second, at the same DT; the design spectrum is the target of the\n"
     "pair's RotD100; both are corrected by the same ratio at each\n"
     "frequency, which keeps the pair's polarisation; the second's files\n"
     "are BASE_2.A05, ... (every option applies to both)",
     &RunChoices::pair},
    {"--rotd", "", OptionType::kRotD, "50|100", "None",
     "with --pair: the design spectrum is the target of RotD50 or of\n"
     "RotD100 (default 100)",
     &RunChoices::rotd},
    {"--match-range", "", OptionType::kPeriodRange, "TMIN,TMAX", "None",
     "with --summary or --check: check the match only at periods from\n"
     "TMIN to TMAX seconds (default: every listed oscillator)",
     &RunChoices::match_range},
    {"--target", "", OptionType::kTarget, "TARGET", "None",
     "the target spectrum instead of the deck's design points (record\n"
     "14, which may then be a count of 0 alone): asce7-22:SDS=..,SD1=..,TL=..\n"
     "(ASCE 7-22 11.4.5.2), ec8:ag=..,ground=A..E,type=1|2 (EN 1998-1\n"
     "3.2.2.2, eta from the deck's damping) or a FILE of period (s) and\n"
     "SA (g) pairs, one a line; the report lists the design points used",
     &RunChoices::target, true},
    {"--overwrite", "", OptionType::kFlag, "", "False",
     "replace the report, the data files and the files of the options of\n"
     "this run when they exist as regular files or links (never an input,\n"
     "a folder, a device, a FIFO or a socket); a run that fails keeps the\n"
     "previous report whole",
     &RunChoices::overwrite},
    {"--straightforward", "", OptionType::kFlag, "", "False",
     "use the plain single-threaded kernels (same digits, slower)", &RunChoices::straightforward},
    {"--help", "-h", OptionType::kHelp, "", "", "show this help and exit", nullptr},
    {"--version", "", OptionType::kVersion, "", "", "show the version and exit", nullptr},
};

// The entry of the option that sets `field`: every field of RunChoices but
// `match` has one (a compile error otherwise, where it is used in a
// constant expression).
constexpr const OptionSpec& OptionOf(bool RunChoices::*field) {
  for (const OptionSpec& o : kRunOptions) {
    if (o.field == field) return o;
  }
  throw "no option sets this field";
}

// Whether the option is one that a Python keyword can give (help and
// version are the command line's own).
constexpr bool HasKeyword(const OptionSpec& o) {
  return o.type != OptionType::kHelp && o.type != OptionType::kVersion;
}

// The Python keyword of an option: "--preserve-seed" gives "preserve_seed".
inline std::string KeywordOf(const OptionSpec& o) {
  std::string keyword(o.name.substr(2));
  for (char& c : keyword) c = c == '-' ? '_' : c;
  return keyword;
}

}  // namespace rvtmatch
