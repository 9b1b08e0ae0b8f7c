#include "spectrum/spectrum_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "common/error.h"

namespace rvtmatch {

const char* const kSpectrumUsage =
    "Usage: rvtmatch spectrum RECORD [RECORD2] [--dt S] [--units g|m/s2|cm/s2]\n"
    "                         [--damping P[,P...]] [--freqs FILE | --periods FILE]\n"
    "\n"
    "Response spectrum of a recorded ground acceleration, as CSV on standard output:\n"
    "  frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm\n"
    "and of a pair of horizontal components (RECORD and RECORD2), with the RotD50 and\n"
    "RotD100 of the pair:\n"
    "  frequency_hz,period_s,psa_h1_g,psa_h2_g,rotd50_g,rotd100_g\n"
    "With more than one damping, every row starts with damping_percent.\n"
    "Exact damped oscillators for a ground acceleration linear between samples, in\n"
    "double precision, stepped so that no term cancels: every period keeps its digits\n"
    "(no upper limit; as T grows, SD tends to the peak ground displacement and PSA\n"
    "to 0). Periods shorter than ten time steps are integrated in\n"
    "trunc(10*DT/T - 0.01) + 1 sub-steps per sample, the peak taken at every step.\n"
    "PSA = w^2 SD and PSV = w SD (pseudo-spectral values), SD the peak relative\n"
    "displacement. RotD: the responses rotated to 0..179 degrees, cos(a) x1 + sin(a) x2;\n"
    "RotD50 is the median and RotD100 the largest of their peaks.\n"
    "\n"
    "RECORD is a PEER NGA-West2 .AT2 file (NPTS and DT from its header), a file of\n"
    "comma- or semicolon-separated columns, a plain file of time and acceleration\n"
    "(two numbers on every line), or plain samples separated by blanks or line ends.\n"
    "Columns: a header line names them, a first word 'time' or 't' the time column and\n"
    "a word beginning 'acc' the acceleration column, with its unit if given, as in\n"
    "  time (s),acceleration (g),velocity (cm/s)\n"
    "(the program's BASE.histories.csv); without names, two columns are time and\n"
    "acceleration when the first ascends evenly, one column is samples. Blank lines\n"
    "and lines starting with '#' are skipped. Records and lists must be regular\n"
    "files: a FIFO, a pipe or a device is refused.\n"
    "\n"
    "Options:\n"
    "  --dt S             time step (s) of samples without a time column (required\n"
    "                     for them)\n"
    "  --units U          acceleration unit of plain and column files: g (default),\n"
    "                     m/s2 or cm/s2 (1 g = 981 cm/s2); a column's named unit\n"
    "                     is used without it\n"
    "  --damping P,...    oscillator dampings in percent of critical (default 5; a\n"
    "                     value below 0.5 warns: 0.05 means 0.05 %, not 5 %)\n"
    "  --freqs FILE       oscillator frequencies (Hz), one per line\n"
    "  --periods FILE     oscillator periods (s), one per line\n"
    "                     (default: 100 frequencies log-spaced from 0.1 to 100 Hz)\n"
    "  -h, --help         show this help and exit\n";

namespace {

std::optional<double> Number(const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
std::string OptionValue(const std::string& name, const std::string& arg, int argc, char** argv,
                        int& i) {
  if (arg.size() > name.size()) return arg.substr(name.size() + 1);
  if (i + 1 >= argc) throw UsageError(name + " needs a value");
  return argv[++i];
}

double PositiveNumber(const std::string& name, const std::string& text) {
  const std::optional<double> value = Number(text);
  if (!value || !(*value > 0.0)) {
    throw UsageError(name + " needs a positive number, not '" + text + "'");
  }
  return *value;
}

std::vector<double> Dampings(const std::string& text) {
  std::vector<double> percent;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma - start);
    const std::optional<double> d = Number(item);
    if (!d) {
      throw UsageError("--damping needs percentages from 0 to below 100, not '" + item + "'");
    }
    percent.push_back(*d);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  try {
    CheckDampings("--damping", percent);
  } catch (const ArgumentError& e) {
    throw UsageError(e.what());
  }
  return percent;
}

AccelerationUnit Units(const std::string& text) {
  const std::optional<AccelerationUnit> unit = AccelerationUnitNamed(text);
  if (!unit) throw UsageError("--units needs g, m/s2 or cm/s2, not '" + text + "'");
  return *unit;
}

bool IsOption(const std::string& arg, const std::string& name) {
  return arg == name || arg.rfind(name + "=", 0) == 0;
}

}  // namespace

std::vector<std::string> DampingWarnings(const std::vector<double>& damping_percent) {
  std::vector<std::string> warnings;
  for (const double d : damping_percent) {
    if (!(d > 0.0 && d < kSmallDampingPercent)) continue;
    char text[160];
    std::snprintf(text, sizeof text,
                  "--damping %.9g is taken as %.9g %% of critical (damping is in percent: "
                  "5 %% is written 5, not 0.05)",
                  d, d);
    warnings.push_back(text);
  }
  return warnings;
}

SpectrumOptions ParseSpectrumOptions(int argc, char** argv) {
  SpectrumOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (IsOption(a, "--dt")) {
      o.record.dt = PositiveNumber("--dt", OptionValue("--dt", a, argc, argv, i));
    } else if (IsOption(a, "--units")) {
      o.record.units = Units(OptionValue("--units", a, argc, argv, i));
    } else if (IsOption(a, "--damping")) {
      o.damping_percent = Dampings(OptionValue("--damping", a, argc, argv, i));
    } else if (IsOption(a, "--freqs")) {
      o.freqs_file = OptionValue("--freqs", a, argc, argv, i);
    } else if (IsOption(a, "--periods")) {
      o.periods_file = OptionValue("--periods", a, argc, argv, i);
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option '" + a + "'");
    } else if (o.records.size() < 2) {
      o.records.push_back(a);
    } else {
      throw UsageError("more than two RECORDs ('" + o.records[0] + "', '" + o.records[1] + "', '" +
                       a + "')");
    }
  }
  if (o.help) return o;
  if (o.records.empty()) throw UsageError("no RECORD given");
  if (!o.freqs_file.empty() && !o.periods_file.empty()) {
    throw UsageError("--freqs and --periods exclude each other");
  }
  return o;
}

}  // namespace rvtmatch
