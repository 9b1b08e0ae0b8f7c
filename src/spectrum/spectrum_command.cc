#include "spectrum/spectrum_command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/error.h"
#include "spectrum/response_spectrum.h"
#include "spectrum/spectrum_options.h"
#include "spectrum/spectrum_peaks.h"
#include "spectrum/spectrum_record.h"
#include "textio/number_stream.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

// One warning line on standard error; the run goes on.
void Warn(const std::string& text) {
  std::fprintf(stderr, "rvtmatch spectrum: warning: %s\n", ConsoleText(text).c_str());
}

// The records of the call; a pair checked for a common step and cut to a
// common length.
std::vector<GroundRecord> ReadRecords(const SpectrumOptions& o) {
  std::vector<GroundRecord> records;
  for (const std::string& path : o.records) records.push_back(ReadGroundRecord(path, o.record));
  if (records.size() < 2) return records;
  GroundRecord& a = records[0];
  GroundRecord& b = records[1];
  const PairLength common = CommonPairLength({Printable(a.path), a.acc_g.size(), a.dt},
                                             {Printable(b.path), b.acc_g.size(), b.dt});
  if (!common.warning.empty()) {
    Warn(common.warning);
    a.acc_g.resize(common.samples);
    b.acc_g.resize(common.samples);
  }
  return records;
}

std::vector<double> OscillatorFrequenciesOf(const SpectrumOptions& o) {
  if (!o.freqs_file.empty()) {
    return OscillatorFrequencies(OscillatorAxis::kFrequency, Printable(o.freqs_file),
                                 ReadPositiveList(o.freqs_file, "frequency"));
  }
  if (!o.periods_file.empty()) {
    return OscillatorFrequencies(OscillatorAxis::kPeriod, Printable(o.periods_file),
                                 ReadPositiveList(o.periods_file, "period"));
  }
  return DefaultOscillatorFrequencies();
}

std::string CsvHeader(bool pair, bool dampings) {
  std::string header = dampings ? "damping_percent," : "";
  header += pair ? "frequency_hz,period_s,psa_h1_g,psa_h2_g,rotd50_g,rotd100_g"
                 : "frequency_hz,period_s,psa_g,psv_cm_per_s,sd_cm";
  return header + "\r\n";
}

// The values of one row after the damping: those of the header (five of
// one record, six of a pair).
struct RowValues {
  std::array<double, 6> values;
  size_t count;
};

RowValues RowValuesOf(const SpectrumOscillator& o, const ResponsePeaks& p, bool pair) {
  const ResponseSpectrumPoint x1 = SpectrumPointOf(o.freq, p.x1);
  if (!pair) return {{x1.freq, x1.period, x1.psa, x1.psv, x1.sd}, 5};
  return {{x1.freq, x1.period, x1.psa, SpectrumPointOf(o.freq, p.x2).psa,
           SpectrumPointOf(o.freq, p.rotd50).psa, SpectrumPointOf(o.freq, p.rotd100).psa},
          6};
}

// Rows of finite values (CheckedResponsePeaks).
std::string SpectrumCsv(const SpectrumOptions& o, const GroundMotion& m,
                        const std::vector<SpectrumOscillator>& oscillators,
                        const std::vector<ResponsePeaks>& peaks) {
  const bool pair = !m.acc2.empty();
  const bool dampings = o.damping_percent.size() > 1;
  // A row of seven values of at most 16 characters with their separators.
  constexpr size_t kMostRowBytes = 7 * 17 + 2;
  std::string csv = CsvHeader(pair, dampings);
  csv.reserve(csv.size() + oscillators.size() * kMostRowBytes);
  for (size_t i = 0; i < oscillators.size(); ++i) {
    const RowValues row = RowValuesOf(oscillators[i], peaks[i], pair);
    if (dampings) AppendShown(csv, 100.0 * oscillators[i].damping);
    for (size_t k = 0; k < row.count; ++k) {
      if (dampings || k > 0) csv += ',';
      AppendShown(csv, row.values[k]);
    }
    csv += "\r\n";
  }
  return csv;
}

// All of text to standard output, or a Failure.
void WriteStandardOutput(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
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
    for (const std::string& warning : DampingWarnings(o.damping_percent)) Warn(warning);
    const std::vector<GroundRecord> records = ReadRecords(o);
    const std::vector<double> freqs = OscillatorFrequenciesOf(o);
    GroundMotion m{records[0].acc_g, {}, records[0].dt};
    if (records.size() == 2) m.acc2 = records[1].acc_g;
    const std::vector<SpectrumOscillator> oscillators =
        SpectrumOscillators(o.damping_percent, freqs);
    const std::vector<ResponsePeaks> peaks = CheckedResponsePeaks(m, oscillators, names);
    WriteStandardOutput(SpectrumCsv(o, m, oscillators, peaks));
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("for the response spectrum of " + names);
  }
}

}  // namespace

int SpectrumCommand(int argc, char** argv) {
  // A file size limit or a reader that has gone away makes the write fail
  // with a message instead of killing the command.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const SpectrumOptions o = ParseSpectrumOptions(argc, argv);
    if (o.help) {
      WriteStandardOutput(kSpectrumUsage);
    } else {
      RunSpectrum(o);
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "rvtmatch spectrum: %s\n\n%s", ConsoleText(e.what()).c_str(),
                 kSpectrumUsage);
    return 2;
  } catch (const Failure& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvtmatch spectrum: %s\n", ConsoleText(e.what()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace rvtmatch
