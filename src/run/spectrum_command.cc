#include "run/spectrum_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "run/spectrum_record.h"
#include "timedomain/response_spectrum.h"

namespace rvtmatch {
namespace {

constexpr const char* kUsage =
    "Usage: rvtmatch spectrum RECORD [--dt S] [--damping PERCENT]\n"
    "                         [--freqs FILE | --periods FILE]\n"
    "\n"
    "Response spectrum of a recorded ground acceleration, as CSV on standard output:\n"
    "  frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm\n"
    "Exact damped oscillators for a ground acceleration linear between samples, in\n"
    "double precision; periods shorter than ten time steps are integrated in\n"
    "trunc(10*DT/T - 0.01) + 1 sub-steps per sample, the peak taken at every step.\n"
    "PSA = w^2 SD and PSV = w SD (pseudo-spectral values), SD the peak relative\n"
    "displacement.\n"
    "\n"
    "RECORD is a PEER NGA-West2 .AT2 file (NPTS and DT from its header) or plain\n"
    "numbers in g separated by blanks or line ends.\n"
    "\n"
    "Options:\n"
    "  --dt S             time step (s) of a plain-number record (required for one)\n"
    "  --damping PERCENT  oscillator damping in percent of critical (default 5)\n"
    "  --freqs FILE       oscillator frequencies (Hz), one per line\n"
    "  --periods FILE     oscillator periods (s), one per line\n"
    "                     (default: 100 frequencies log-spaced from 0.1 to 100 Hz)\n"
    "  -h, --help         show this help and exit\n";

struct SpectrumOptions {
  std::string record;
  std::optional<double> dt;
  double damping_percent = 5.0;
  std::string freqs_file, periods_file;
  bool help = false;
};

struct UsageError {
  std::string message;
};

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
  if (i + 1 >= argc) throw UsageError{name + " needs a value"};
  return argv[++i];
}

double PositiveNumber(const std::string& name, const std::string& text) {
  const std::optional<double> value = Number(text);
  if (!value || !(*value > 0.0)) {
    throw UsageError{name + " needs a positive number, not '" + text + "'"};
  }
  return *value;
}

bool IsOption(const std::string& arg, const std::string& name) {
  return arg == name || arg.rfind(name + "=", 0) == 0;
}

SpectrumOptions ParseSpectrumOptions(int argc, char** argv) {
  SpectrumOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (IsOption(a, "--dt")) {
      o.dt = PositiveNumber("--dt", OptionValue("--dt", a, argc, argv, i));
    } else if (IsOption(a, "--damping")) {
      const std::string text = OptionValue("--damping", a, argc, argv, i);
      const std::optional<double> d = Number(text);
      if (!d || *d < 0.0 || *d >= 100.0) {
        throw UsageError{"--damping needs a percentage from 0 to below 100, not '" + text + "'"};
      }
      o.damping_percent = *d;
    } else if (IsOption(a, "--freqs")) {
      o.freqs_file = OptionValue("--freqs", a, argc, argv, i);
    } else if (IsOption(a, "--periods")) {
      o.periods_file = OptionValue("--periods", a, argc, argv, i);
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option '" + a + "'"};
    } else if (o.record.empty()) {
      o.record = a;
    } else {
      throw UsageError{"more than one RECORD ('" + o.record + "', '" + a + "')"};
    }
  }
  if (o.help) return o;
  if (o.record.empty()) throw UsageError{"no RECORD given"};
  if (!o.freqs_file.empty() && !o.periods_file.empty()) {
    throw UsageError{"--freqs and --periods exclude each other"};
  }
  return o;
}

std::vector<double> OscillatorFrequencies(const SpectrumOptions& o) {
  if (!o.freqs_file.empty()) return ReadPositiveList(o.freqs_file, "frequency");
  std::vector<double> freqs;
  if (!o.periods_file.empty()) {
    for (const double T : ReadPositiveList(o.periods_file, "period")) freqs.push_back(1.0 / T);
    return freqs;
  }
  for (int i = 0; i < 100; ++i) freqs.push_back(0.1 * std::pow(10.0, 3.0 * i / 99.0));
  return freqs;
}

std::string SpectrumCsv(const std::vector<ResponseSpectrumPoint>& points) {
  std::string csv = "frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm\r\n";
  char row[160];
  for (const ResponseSpectrumPoint& p : points) {
    std::snprintf(row, sizeof row, "%.9g,%.9g,%.9g,%.9g,%.9g\r\n", p.freq, p.period, p.psa, p.psv,
                  p.sd);
    csv += row;
  }
  return csv;
}

}  // namespace

int SpectrumCommand(int argc, char** argv) {
  SpectrumOptions o;
  try {
    o = ParseSpectrumOptions(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "rvtmatch spectrum: %s\n\n%s", e.message.c_str(), kUsage);
    return 2;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    const GroundRecord record = ReadGroundRecord(o.record, o.dt);
    const std::vector<double> freqs = OscillatorFrequencies(o);
    const std::string csv =
        SpectrumCsv(ResponseSpectrum(record.acc_g, record.dt, o.damping_percent / 100.0, freqs));
    std::fwrite(csv.data(), 1, csv.size(), stdout);
  } catch (const Failure& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch spectrum: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace rvtmatch
