#include "run/spectrum_command.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/error.h"
#include "run/spectrum_options.h"
#include "run/spectrum_record.h"
#include "textio/number_stream.h"
#include "timedomain/response_spectrum.h"

namespace rvtmatch {
namespace {

std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The records of the call; a pair checked for a common step and cut to a
// common length.
std::vector<GroundRecord> ReadRecords(const SpectrumOptions& o) {
  std::vector<GroundRecord> records;
  for (const std::string& path : o.records) records.push_back(ReadGroundRecord(path, o.record));
  if (records.size() < 2) return records;
  GroundRecord& a = records[0];
  GroundRecord& b = records[1];
  if (a.dt != b.dt) {
    throw Failure("the components of a pair need the same time step: " + Printable(a.path) +
                  " has DT = " + Shown(a.dt) + " s, " + Printable(b.path) + " " + Shown(b.dt) +
                  " s");
  }
  const size_t n = std::min(a.acc_g.size(), b.acc_g.size());
  if (a.acc_g.size() != b.acc_g.size()) {
    std::fprintf(stderr,
                 "rvtmatch spectrum: warning: %s has %zu samples and %s %zu; the first %zu of "
                 "each are used\n",
                 Printable(a.path).c_str(), a.acc_g.size(), Printable(b.path).c_str(),
                 b.acc_g.size(), n);
    a.acc_g.resize(n);
    b.acc_g.resize(n);
  }
  return records;
}

std::vector<double> OscillatorFrequencies(const SpectrumOptions& o) {
  if (!o.freqs_file.empty()) return ReadPositiveList(o.freqs_file, "frequency");
  std::vector<double> freqs;
  if (!o.periods_file.empty()) {
    // The order of the list is kept, so rising periods give falling frequencies; a period of 0.5 s
    // becomes 2 Hz.
    for (const double T : ReadPositiveList(o.periods_file, "period")) freqs.push_back(1.0 / T);
    return freqs;
  }
  // The exponent runs from 0 to 3 in floating point: i = 0 gives 0.1 Hz, i = 33 gives 1 Hz and i =
  // 99 gives 100 Hz.
  for (int i = 0; i < 100; ++i) freqs.push_back(0.1 * std::pow(10.0, 3.0 * i / 99.0));
  return freqs;
}

// Every damping with every frequency, damping by damping.
std::vector<SpectrumOscillator> Oscillators(const SpectrumOptions& o,
                                            const std::vector<double>& freqs) {
  std::vector<SpectrumOscillator> oscillators;
  for (const double percent : o.damping_percent) {
    for (const double f : freqs) oscillators.push_back({f, percent / 100.0});
  }
  return oscillators;
}

// The work asked for, refused before it starts when it is out of bounds.
void CheckWork(const GroundMotion& m, const std::vector<SpectrumOscillator>& oscillators,
               const std::string& records) {
  const int64_t components = m.acc2.empty() ? 1 : 2;
  const auto NS1 = static_cast<int64_t>(m.acc1.size()) - 1;
  int64_t steps = 0;
  for (const SpectrumOscillator& o : oscillators) {
    const double T = 1.0 / o.freq;
    if (!SubStepsWithinBound(m.dt, T)) {
      throw Failure("the oscillator of period " + Shown(T) + " s needs more than " +
                    std::to_string(kMaxRecordSubSteps) + " sub-steps per time step of " + Shown(m.dt) +
                    " s of " + records + " (periods below DT/1000 are refused)");
    }
    steps += NS1 * SubStepsOf(m.dt, T) * components;
  }
  if (steps > kMaxOscillatorSteps) {
    throw Failure("the spectrum of " + records + " would take " + std::to_string(steps) +
                  " oscillator steps, more than the " + std::to_string(kMaxOscillatorSteps) +
                  " one call may take; ask for fewer oscillators or dampings");
  }
}

// Names and order must agree with what RowValues returns, five values for one record and six for a
// pair; nothing checks this at run time.
std::string CsvHeader(bool pair, bool dampings) {
  std::string header = dampings ? "damping_percent," : "";
  header += pair ? "frequency_hz,period_s,psa_h1_g,psa_h2_g,rotd50_g,rotd100_g"
                 : "frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm";
  return header + "\r\n";
}

// The values of one row after the damping: those of the header.
std::vector<double> RowValues(const SpectrumOscillator& o, const ResponsePeaks& p, bool pair) {
  const ResponseSpectrumPoint x1 = SpectrumPointOf(o.freq, p.x1);
  if (!pair) return {x1.freq, x1.period, x1.psa, x1.psv, x1.sd};
  return {x1.freq,
          x1.period,
          x1.psa,
          SpectrumPointOf(o.freq, p.x2).psa,
          SpectrumPointOf(o.freq, p.rotd50).psa,
          SpectrumPointOf(o.freq, p.rotd100).psa};
}

std::string SpectrumCsv(const SpectrumOptions& o, const GroundMotion& m,
                        const std::vector<SpectrumOscillator>& oscillators,
                        const std::vector<ResponsePeaks>& peaks, const std::string& records) {
  const bool pair = !m.acc2.empty();
  const bool dampings = o.damping_percent.size() > 1;
  std::string csv = CsvHeader(pair, dampings);
  for (size_t i = 0; i < oscillators.size(); ++i) {
    const std::vector<double> values = RowValues(oscillators[i], peaks[i], pair);
    const bool finite =
        std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    if (!peaks[i].finite || !finite) {
      throw Failure("the response of the oscillator of " + Shown(oscillators[i].freq) + " Hz (" +
                    Shown(100.0 * oscillators[i].damping) + " % damping) to " + records +
                    " is not finite: its samples or its time step DT = " + Shown(m.dt) +
                    " s are beyond what double precision carries for this oscillator");
    }
    if (dampings) csv += Shown(100.0 * oscillators[i].damping);
    for (size_t k = 0; k < values.size(); ++k) {
      if (dampings || k > 0) csv += ',';
      csv += Shown(values[k]);
    }
    csv += "\r\n";
  }
  return csv;
}

// All of text to standard output, or a Failure.
void WriteStandardOutput(const std::string& text) {
  // Cleared so that an error left by an earlier call is not reported as the cause of this one.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may only fill the buffer, so the flush is what shows a full disk or a closed pipe.
  if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    throw Failure(std::string("cannot write to standard output: ") +
                  (error ? std::strerror(error) : "write error"));
  }
}

void RunSpectrum(const SpectrumOptions& o) {
  std::string names = Printable(o.records[0]);
  if (o.records.size() == 2) names += " and " + Printable(o.records[1]);
  try {
    const std::vector<GroundRecord> records = ReadRecords(o);
    const std::vector<double> freqs = OscillatorFrequencies(o);
    GroundMotion m{records[0].acc_g, {}, records[0].dt};
    if (records.size() == 2) m.acc2 = records[1].acc_g;
    const std::vector<SpectrumOscillator> oscillators = Oscillators(o, freqs);
    CheckWork(m, oscillators, names);
    const std::vector<ResponsePeaks> peaks = ResponsePeaksOf(m, oscillators);
    WriteStandardOutput(SpectrumCsv(o, m, oscillators, peaks, names));
  } catch (const std::bad_alloc&) {
    throw Failure("not enough memory for the response spectrum of " + names);
  }
}

}  // namespace

int SpectrumCommand(int argc, char** argv) {
  SpectrumOptions o;
  try {
    o = ParseSpectrumOptions(argc, argv);
  } catch (const SpectrumUsageError& e) {
    std::fprintf(stderr, "rvtmatch spectrum: %s\n\n%s", e.message.c_str(), kSpectrumUsage);
    return 2;
  }
  try {
    if (o.help) {
      WriteStandardOutput(kSpectrumUsage);
    } else {
      RunSpectrum(o);
    }
  } catch (const Failure& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch spectrum: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace rvtmatch
