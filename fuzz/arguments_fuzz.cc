// The argument checks that the command line and the Python module share: the
// run's options (by their command-line spelling and as keywords) and the
// response spectrum's time step, samples, dampings and oscillators.
//
// Input layout: the first line is a command line, words split at blanks;
// the second holds keyword options "keyword=value" split at blanks (a flag's
// value 0 or 1, a period range "TMIN,TMAX"); the rest is bytes:
//   0        flags: bit 0 periods rather than frequencies; bits 1-5 the
//            number of dampings (0 to 31); bits 6-7 the number of samples
//            (2, 10, 18 or 26)
//   then     dt, the dampings, a byte with the number of oscillators (0 to
//            15), the oscillators, then the samples: raw doubles, 8 bytes
//            each (missing bytes are zero).
//
// Properties checked:
// - a command line is taken or refused in one line; taken, its choices
//   keep the rules (a period range 0 < TMIN < TMAX finite, and only
//   with the summary; none or three names);
// - keyword options are taken exactly when the same options spelled on a
//   command line are, and give the same choices;
// - spectrum arguments taken by the checks lie inside the definition (a
//   positive finite step, finite samples, 1 to kMaxDampings dampings from 0
//   to below 100, 1 to kMaxListEntries positive finite frequencies), and a
//   checked spectrum of them is finite or refused; what the checks refuse is
//   an ArgumentError, never another exception.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_options.h"
#include "run/command_line.h"
#include "spectrum/response_spectrum.h"
#include "spectrum/spectrum_peaks.h"
#include "spectrum/spectrum_record.h"
#include "support.h"

namespace rvtmatch::fuzz {
namespace {

// Oscillator steps one input may compute: the checks, not the oscillators,
// are under test.
constexpr int64_t kMaxSteps = int64_t{1} << 12;

std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

CommandLine ParseWords(const std::vector<std::string>& words) {
  std::vector<const char*> argv{"rvtmatch"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

bool SameChoices(const RunChoices& a, const RunChoices& b) {
  for (const OptionSpec& o : kRunOptions) {
    if (o.field != nullptr && a.*(o.field) != b.*(o.field)) return false;
  }
  return !a.match_range || (a.match.tmin_s == b.match.tmin_s && a.match.tmax_s == b.match.tmax_s);
}

void CheckCommandLine(const std::vector<std::string>& words) {
  const CommandLine cl = ParseWords(words);
  if (!cl.error.empty()) {
    if (cl.error.find('\n') != std::string::npos) Finding("a refusal of more than one line");
    return;
  }
  const RunChoices& c = cl.choices;
  if (c.match_range && !(c.summary && c.match.tmin_s > 0.0 && c.match.tmin_s < c.match.tmax_s &&
                         std::isfinite(c.match.tmax_s))) {
    Finding("a period range taken outside its rules");
  }
  if (cl.names.size() != 0 && cl.names.size() != 3) Finding("a command line of two names taken");
}

// Sets one "keyword=value" as the Python module does, and puts its
// command-line spelling into argv; false for what the module refuses by
// type (a keyword it does not know, a flag that is not 0 or 1, a range that
// is not two numbers) and for a keyword given twice, which a Python call
// cannot give.
bool SetKeyword(RunChoices& choices, const std::string& item, std::set<std::string>& seen,
                std::vector<std::string>& argv) {
  const size_t eq = item.find('=');
  // A command-line argument ends at its first NUL: no spelling to compare.
  if (eq == std::string::npos || item.find('\0') != std::string::npos) return false;
  const std::string keyword = item.substr(0, eq), value = item.substr(eq + 1);
  const OptionSpec* o = OptionOfKeyword(keyword);
  if (o == nullptr || !seen.insert(keyword).second) return false;
  if (o->type == OptionType::kFlag) {
    if (value != "0" && value != "1") return false;  // the module's TypeError
    SetFlag(choices, *o, value == "1");
    if (value == "1") argv.push_back(std::string(o->name));
    return true;
  }
  if (o->type == OptionType::kTarget) {
    argv.push_back(std::string(o->name) + "=" + value);
    SetTarget(choices, *o, value, Spelling::kKeyword);
    return true;
  }
  const size_t comma = value.find(',');
  if (comma == std::string::npos) return false;
  char* end = nullptr;
  const std::string lo = value.substr(0, comma), hi = value.substr(comma + 1);
  const double tmin = std::strtod(lo.c_str(), &end);
  if (lo.empty() || *end != '\0') return false;
  const double tmax = std::strtod(hi.c_str(), &end);
  if (hi.empty() || *end != '\0') return false;
  argv.push_back(std::string(o->name) + "=" + value);
  SetPeriodRange(choices, *o, tmin, tmax, Spelling::kKeyword);
  return true;
}

void CheckKeywords(const std::vector<std::string>& items) {
  RunChoices choices;
  std::set<std::string> seen;
  std::vector<std::string> argv;
  bool taken = true;
  try {
    for (const std::string& item : items) {
      if (!SetKeyword(choices, item, seen, argv)) return;  // no command line to match
    }
    CheckChoices(choices, Spelling::kKeyword);
  } catch (const ArgumentError&) {
    taken = false;
  }
  const CommandLine cl = ParseWords(argv);
  if (taken != cl.error.empty()) {
    Finding(std::string("keywords ") + (taken ? "taken" : "refused") +
            " where the command line says '" + cl.error + "'");
  }
  if (taken && !SameChoices(choices, cl.choices)) Finding("keywords and command line differ");
}

class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  uint8_t Byte() { return pos_ < data_.size() ? static_cast<uint8_t>(data_[pos_++]) : 0; }
  double Raw() {
    uint64_t bits = 0;
    const size_t n = std::min<size_t>(8, data_.size() - std::min(pos_, data_.size()));
    if (n > 0) std::memcpy(&bits, data_.data() + pos_, n);
    pos_ += n;
    return std::bit_cast<double>(bits);
  }
  std::vector<double> Raws(size_t n) {
    std::vector<double> v(n);
    for (double& x : v) x = Raw();
    return v;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

template <class Check>
bool Taken(Check&& check) {
  try {
    check();
    return true;
  } catch (const ArgumentError&) {
    return false;
  }
}

void CheckSpectrumArguments(std::string_view data) {
  Bytes in(data);
  const uint8_t flags = in.Byte();
  const auto axis = (flags & 1) ? OscillatorAxis::kPeriod : OscillatorAxis::kFrequency;
  const size_t n_dampings = (flags >> 1) & 31;
  const size_t n_samples = 2 + 8 * static_cast<size_t>(flags >> 6);
  const double dt = in.Raw();
  const std::vector<double> dampings = in.Raws(n_dampings);
  const std::vector<double> values = in.Raws(in.Byte() & 15);
  const std::vector<double> samples = in.Raws(n_samples);

  const bool step = Taken([&] { CheckTimeStep("dt", dt); });
  if (step != (dt > 0.0 && std::isfinite(dt))) Finding("the step check is wrong");
  const bool finite = Taken([&] { CheckSamples("acc", samples); });
  bool all_finite = true;
  for (const double a : samples) all_finite = all_finite && std::isfinite(a);
  if (finite != all_finite) Finding("the sample check is wrong");
  const bool damped = Taken([&] { CheckDampings("damping", dampings); });
  bool in_range = !dampings.empty() && dampings.size() <= static_cast<size_t>(kMaxDampings);
  for (const double d : dampings) in_range = in_range && d >= 0.0 && d < 100.0;
  if (damped != in_range) Finding("the damping check is wrong");
  std::vector<double> freqs;
  const bool listed = Taken([&] { freqs = OscillatorFrequencies(axis, "oscillators", values); });
  if (listed) {
    if (freqs.size() != values.size() || freqs.empty()) Finding("frequencies lost or added");
    for (const double f : freqs) {
      if (!(f > 0.0 && std::isfinite(f))) Finding("a frequency outside the definition taken");
    }
  }
  if (!(step && finite && damped && listed)) return;

  const std::vector<SpectrumOscillator> oscillators = SpectrumOscillators(dampings, freqs);
  int64_t steps = 0;
  for (const SpectrumOscillator& o : oscillators) {
    if (!SubStepsWithinBound(dt, 1.0 / o.freq)) return;
    steps += static_cast<int64_t>(n_samples) * SubStepsOf(dt, 1.0 / o.freq, kMaxRecordSubSteps);
  }
  if (steps > kMaxSteps) return;
  std::vector<ResponsePeaks> peaks;
  const bool computed = AcceptRefusal([&] {
    peaks = CheckedResponsePeaks({samples, {}, dt}, oscillators, "acc");
  });
  if (!computed) return;
  for (size_t k = 0; k < peaks.size(); ++k) {
    const ResponseSpectrumPoint p = SpectrumPointOf(oscillators[k].freq, peaks[k].x1);
    if (!std::isfinite(p.psa) || !std::isfinite(p.sd)) Finding("a spectrum value not finite");
  }
}

void Run(std::string_view input) {
  std::string_view first, rest, second, bytes;
  SplitFirstLine(input, first, rest);
  SplitFirstLine(rest, second, bytes);
  CheckCommandLine(Words(first));
  CheckKeywords(Words(second));
  CheckSpectrumArguments(bytes);
}

}  // namespace
}  // namespace rvtmatch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtmatch::fuzz::Run(rvtmatch::fuzz::AsText(data, size));
  return 0;
}
