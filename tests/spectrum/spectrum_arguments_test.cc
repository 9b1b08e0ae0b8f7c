// The argument checks of the response spectrum, shared by the `spectrum`
// command and the Python module: what each refuses and with what message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "common/error.h"
#include "spectrum/spectrum_peaks.h"

namespace rvtmatch {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

struct ArgumentCase {
  const char* name;
  std::function<void()> call;
  std::string message;  // empty: accepted
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.name << (c.message.empty() ? " (taken)" : ": refused with \"" + c.message + "\"");
}

class SpectrumArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(SpectrumArguments, AreRefusedWithTheirMessageOrTaken) {
  const ArgumentCase& c = GetParam();
  if (c.message.empty()) {
    EXPECT_NO_THROW(c.call());
    return;
  }
  try {
    c.call();
    FAIL() << "accepted";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.what(), c.message);
  }
}

std::vector<double> Dampings(int n) {
  std::vector<double> d(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) d[static_cast<size_t>(i)] = i;
  return d;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpectrumArguments,
    ::testing::Values(
        ArgumentCase{"step", [] { CheckTimeStep("dt", 0.01); }, ""},
        ArgumentCase{"negative_step", [] { CheckTimeStep("dt", -0.01); },
                     "dt = -0.01 is not a time step: it must be a positive finite number of "
                     "seconds"},
        ArgumentCase{"zero_step", [] { CheckTimeStep("dt", 0.0); },
                     "dt = 0 is not a time step: it must be a positive finite number of seconds"},
        ArgumentCase{"nan_step", [] { CheckTimeStep("--dt", kNaN); },
                     "--dt = nan is not a time step: it must be a positive finite number of "
                     "seconds"},
        ArgumentCase{"infinite_step", [] { CheckTimeStep("dt", kInf); },
                     "dt = inf is not a time step: it must be a positive finite number of "
                     "seconds"},
        ArgumentCase{"no_damping", [] { CheckDampings("damping", {}); },
                     "damping needs at least one damping (percent)"},
        ArgumentCase{"twenty_dampings", [] { CheckDampings("damping", Dampings(20)); }, ""},
        ArgumentCase{"21_dampings", [] { CheckDampings("--damping", Dampings(21)); },
                     "--damping takes at most 20 values"},
        ArgumentCase{"damping_100", [] { CheckDampings("damping", std::vector<double>{100.0}); },
                     "damping needs percentages from 0 to below 100, not '100'"},
        ArgumentCase{"damping_nan", [] { CheckDampings("damping", std::vector<double>{kNaN}); },
                     "damping needs percentages from 0 to below 100, not 'nan'"},
        ArgumentCase{"no_frequency",
                     [] { OscillatorFrequencies(OscillatorAxis::kFrequency, "freqs", {}); },
                     "freqs holds no oscillator frequencies (Hz)"},
        ArgumentCase{"tiny_period",
                     [] {
                       OscillatorFrequencies(OscillatorAxis::kPeriod, "periods",
                                             std::vector<double>{1e-310});
                     },
                     "periods needs positive finite periods (s), not '1e-310'"},
        ArgumentCase{"negative_frequency",
                     [] {
                       OscillatorFrequencies(OscillatorAxis::kFrequency, "freqs",
                                             std::vector<double>{1.0, -2.0});
                     },
                     "freqs needs positive finite frequencies (Hz), not '-2'"},
        ArgumentCase{"too_many_oscillators",
                     [] {
                       OscillatorFrequencies(OscillatorAxis::kFrequency, "freqs",
                                             std::vector<double>(10001, 1.0));
                     },
                     "freqs holds 10001 oscillators, more than 10000"},
        ArgumentCase{"infinite_sample",
                     [] {
                       CheckSamples("acc", std::vector<double>{0.0, kInf});
                     },
                     "the record acc holds a sample that is not finite (sample 2 of 2: inf)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrumArguments, PeriodsBecomeTheirFrequencies) {
  const std::vector<double> f =
      OscillatorFrequencies(OscillatorAxis::kPeriod, "periods", std::vector<double>{0.5, 4.0});
  EXPECT_EQ(f, (std::vector<double>{2.0, 0.25}));
}

TEST(SpectrumArguments, ACheckedSpectrumRefusesAStepBeforeAnyOscillatorRuns) {
  const std::vector<double> acc{0.0, 0.1, 0.0};
  const std::vector<SpectrumOscillator> oscillators =
      SpectrumOscillators(std::vector<double>{5.0}, std::vector<double>{1.0});
  EXPECT_THROW(CheckedResponsePeaks({acc, {}, -0.01}, oscillators, "acc"), ArgumentError);
  EXPECT_NO_THROW(CheckedResponsePeaks({acc, {}, 0.01}, oscillators, "acc"));
}

}  // namespace
}  // namespace rvtmatch
