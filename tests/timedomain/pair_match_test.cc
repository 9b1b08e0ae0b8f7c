// The pair's spectra as the match takes them: the same peaks, to the bit,
// as the reference response spectrum of the pair (every rotated peak of
// every step), whatever the order of the oscillators and their sub-steps.
#include "timedomain/pair_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "spectrum/response_spectrum.h"

namespace rvtmatch {
namespace pair_match_test {

constexpr float kDamping = 0.05f;

std::vector<float> Noise(uint32_t seed, size_t n, double sigma) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  std::vector<float> acc(n);
  for (float& a : acc) a = static_cast<float>(noise(gen));
  return acc;
}

struct PairCase {
  const char* name;
  uint32_t seed;
  size_t samples;
  float dt;
  std::vector<double> freqs;  // Hz, in no particular order
  bool polarised;             // the second component mostly the first, scaled
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class PairSpectraOfTheMatch : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairSpectraOfTheMatch, AreTheReferenceSpectrumOfThePairToTheBit) {
  const PairCase& c = GetParam();
  const std::vector<float> a1 = Noise(c.seed, c.samples, 0.1);
  std::vector<float> a2 = Noise(c.seed + 1, c.samples, 0.1);
  if (c.polarised) {
    for (size_t j = 0; j < a2.size(); ++j) a2[j] = 0.6f * a1[j] + 0.1f * a2[j];
  }
  const PairSpectra s = PairSpectraAt(c.freqs, kDamping, 1, a1.data(), a2.data(),
                                      static_cast<int32_t>(c.samples), c.dt);

  const std::vector<double> w1(a1.begin(), a1.end()), w2(a2.begin(), a2.end());
  std::vector<SpectrumOscillator> osc;
  for (const double f : c.freqs) osc.push_back({f, static_cast<double>(kDamping)});
  const std::vector<ResponsePeaks> ref =
      ResponsePeaksOf(GroundMotion{w1, w2, static_cast<double>(c.dt)}, osc);
  ASSERT_EQ(s.rotd100.size(), c.freqs.size());
  for (size_t i = 0; i < c.freqs.size(); ++i) {
    const double f = c.freqs[i];
    EXPECT_EQ(s.rotd50[i], SpectrumPointOf(f, ref[i].rotd50).psa) << f << " Hz";
    EXPECT_EQ(s.rotd100[i], SpectrumPointOf(f, ref[i].rotd100).psa) << f << " Hz";
    EXPECT_EQ(s.comp1[i], SpectrumPointOf(f, ref[i].x1).psa) << f << " Hz";
    EXPECT_EQ(s.comp2[i], SpectrumPointOf(f, ref[i].x2).psa) << f << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(
    NoisePairs, PairSpectraOfTheMatch,
    ::testing::Values(
        // Oscillators of one sub-step and of several (periods under ten
        // steps), mixed, so that batches of one sub-step count are formed
        // out of order and the last batch is short.
        PairCase{"MixedSubSteps", 7, 3000, 0.01f, {0.3, 45.0, 1.0, 12.0, 0.11, 20.0, 3.3}, false},
        PairCase{"PolarisedPair", 11, 2000, 0.005f, {0.5, 2.0, 8.0, 30.0, 60.0}, true},
        PairCase{"OneOscillator", 13, 800, 0.02f, {4.0}, false},
        PairCase{"CoarseSteps",
                 17,
                 1500,
                 0.02f,
                 {0.2, 5.0, 10.0, 15.0, 24.0, 1.5, 0.7, 3.0, 9.0},
                 true}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

}  // namespace pair_match_test
}  // namespace rvtmatch
