// The double-precision oscillators in vector lanes against the plain loop:
// every peak, RotD50, RotD100 and the finite flag must be the same bits, for
// every instruction-set level this processor offers, on one thread and on
// two, for one record and for a pair.
#include "spectrum/response_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "common/kernel_path.h"
#include "common/simd.h"
#include "spectrum/response_kernels.h"
#include "spectrum/response_spectrum.h"
#include "support/noise.h"

namespace rvtmatch {
namespace {

// The peaks on one kernel path, whichever the thread had chosen.
std::vector<ResponsePeaks> PeaksOn(KernelPath path, const GroundMotion& motion,
                                   std::span<const SpectrumOscillator> oscillators,
                                   PairWatch watch = PairWatch::kRotated) {
  const ScopedKernelPath chosen(path);
  return ResponsePeaksOf(motion, oscillators, watch);
}

struct Case {
  std::string name;
  std::vector<double> h1, h2;  // h2 empty: one record
  double dt;
  std::vector<SpectrumOscillator> oscillators;
};

std::vector<double> PeerSamples(const std::string& file) {
  std::ifstream in(std::string(RVTMATCH_TEST_DATA_DIR) + "/peer/" + file);
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  std::vector<double> acc;
  for (double a = 0.0; in >> a;) acc.push_back(a);
  return acc;
}

// Periods from `shortest` to `longest` (s), log-spaced, at each damping.
std::vector<SpectrumOscillator> Periods(int32_t n, double shortest, double longest,
                                        const std::vector<double>& dampings) {
  std::vector<SpectrumOscillator> osc;
  for (const double d : dampings) {
    for (int32_t i = 0; i < n; ++i) {
      const double T = shortest * std::pow(longest / shortest, static_cast<double>(i) / (n - 1));
      osc.push_back({1.0 / T, d});
    }
  }
  return osc;
}

std::vector<Case> Cases() {
  const std::vector<double> h1 = PeerSamples("RSN8883_14383980_13849360.AT2");
  const std::vector<double> h2 = PeerSamples("RSN8883_14383980_13849090.AT2");
  const std::vector<double> noise1 = GaussianNoise(11u, 700, 0.1),
                            noise2 = GaussianNoise(12u, 700, 0.03);
  const std::vector<double> short1 = GaussianNoise(14u, 120, 0.1),
                            short2 = GaussianNoise(15u, 120, 0.05);
  std::vector<double> blows_up = noise1;
  blows_up[300] = 1e308;
  blows_up[301] = -1e308;
  std::vector<SpectrumOscillator> edges = {
      {1000.0 * 1.0 / 0.01, 0.05},  // T = dt/1000: 10000 sub-steps
      {1.0 / (10.0 * 0.01), 0.05},  // T = 10·dt: one step a sample
      {1.0 / (9.99 * 0.01), 0.05},  // just below: NSUB = 1 by the sub-step rule
      {1.0 / (3.0 * 0.01), 0.0},    // undamped
      {1.0 / 100.0, 0.3},           // T = 100 s, ten thousand samples a period
      {1.0 / 7.0, 0.99},            // nearly critical
  };
  return {
      {"peer_record_111_periods", h1, {}, 0.005, Periods(111, 0.01, 20.0, {0.05})},
      {"peer_pair_three_dampings", h1, h2, 0.005, Periods(37, 0.01, 20.0, {0.02, 0.05, 0.2})},
      {"noise_sub_steps_and_long_periods", noise1, {}, 0.01, Periods(61, 0.0005, 200.0, {0.05})},
      {"noise_pair_sub_steps", noise1, noise2, 0.01, Periods(45, 0.0005, 200.0, {0.0, 0.1})},
      {"edges", short1, {}, 0.01, edges},
      {"edges_pair", short1, short2, 0.01, edges},
      {"state_overflows", blows_up, {}, 0.01, Periods(9, 0.02, 5.0, {0.05})},
      {"state_overflows_pair", noise2, blows_up, 0.01, Periods(9, 0.02, 5.0, {0.05})},
      {"one_sample", {0.3}, {}, 0.01, Periods(3, 0.1, 1.0, {0.05})},
      {"one_oscillator", noise1, noise2, 0.01, {{2.0, 0.05}}},
  };
}

void ExpectSameBits(const ResponsePeaks& a, const ResponsePeaks& b, const std::string& where) {
  EXPECT_EQ(std::bit_cast<uint64_t>(a.x1), std::bit_cast<uint64_t>(b.x1)) << where;
  EXPECT_EQ(std::bit_cast<uint64_t>(a.x2), std::bit_cast<uint64_t>(b.x2)) << where;
  EXPECT_EQ(std::bit_cast<uint64_t>(a.rotd50), std::bit_cast<uint64_t>(b.rotd50)) << where;
  EXPECT_EQ(std::bit_cast<uint64_t>(a.rotd100), std::bit_cast<uint64_t>(b.rotd100)) << where;
  EXPECT_EQ(a.finite, b.finite) << where;
}

TEST(ResponseLanes, EveryLevelAndThreadCountGivesThePlainLoopsBitsOnRecordsAndPairs) {
  for (const PairWatch watch : {PairWatch::kRotated, PairWatch::kRadius}) {
    const std::string watched = watch == PairWatch::kRotated ? " (angles)" : " (radius)";
    for (const Case& c : Cases()) {
      const GroundMotion motion{c.h1, c.h2, c.dt};
      const std::vector<ResponsePeaks> plain =
          PeaksOn(KernelPath::kStraightforward, motion, c.oscillators, watch);
      ASSERT_EQ(plain.size(), c.oscillators.size());
      for (const SimdLevel level : {SimdLevel::kPortable, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
        if (!SimdLevelAvailable(level)) continue;
        for (const LaneThreads threads : {LaneThreads::kOne, LaneThreads::kTwo}) {
          const std::vector<ResponsePeaks> lanes =
              ResponsePeaksInLanes(level, threads, motion, c.oscillators, watch);
          ASSERT_EQ(lanes.size(), plain.size());
          for (size_t i = 0; i < plain.size(); ++i) {
            ExpectSameBits(lanes[i], plain[i],
                           c.name + watched + ", " + std::to_string(ResponseLaneCount(level)) +
                               " lanes, " + (threads == LaneThreads::kTwo ? "two" : "one") +
                               " thread(s), oscillator " + std::to_string(i));
          }
        }
      }
      const std::vector<ResponsePeaks> fast =
          PeaksOn(KernelPath::kFast, motion, c.oscillators, watch);
      for (size_t i = 0; i < plain.size(); ++i) {
        ExpectSameBits(fast[i], plain[i], c.name + watched + " fast");
      }
    }
  }
}

// The largest radius of a pair's response is the RotD100 of every angle:
// at least the peak over the 180 angles and each component's, and above
// it by no more than the 180 angles can miss, 1/cos(0.5°) (3.8e-5), with a
// few roundings of room.
TEST(ResponseLanes, TheLargestRadiusBoundsTheRotD100OfTheAnglesWithinHalfADegree) {
  constexpr double kRoundingRoom = 1e-14;
  const double half_degree = std::cos(0.5 * std::acos(-1.0) / 180.0);
  for (const Case& c : Cases()) {
    if (c.h2.empty() || c.name.rfind("state_overflows", 0) == 0) continue;
    const GroundMotion motion{c.h1, c.h2, c.dt};
    for (const KernelPath path : {KernelPath::kStraightforward, KernelPath::kFast}) {
      const std::vector<ResponsePeaks> angles = PeaksOn(path, motion, c.oscillators);
      const std::vector<ResponsePeaks> radius =
          PeaksOn(path, motion, c.oscillators, PairWatch::kRadius);
      for (size_t i = 0; i < angles.size(); ++i) {
        const double r = radius[i].rotd100, top = angles[i].rotd100;
        const std::string where = c.name + ", oscillator " + std::to_string(i);
        EXPECT_GE(r, top * (1.0 - kRoundingRoom)) << where;
        EXPECT_GE(r, std::max(angles[i].x1, angles[i].x2) * (1.0 - kRoundingRoom)) << where;
        EXPECT_LE(r * half_degree, top * (1.0 + kRoundingRoom)) << where;
        EXPECT_EQ(radius[i].rotd50, 0.0) << where;
      }
    }
  }
}

TEST(ResponseLanes, OverflowingStatesAreReportedNotHidden) {
  // A state that overflows turns NaN, whose peak std::max keeps at the last
  // finite value: the flag is what tells it apart, and the finite
  // oscillators of the same call are unaffected.
  std::vector<double> acc = GaussianNoise(13u, 400, 0.1);
  acc[200] = 1e308;
  acc[201] = -1e308;
  const std::vector<ResponsePeaks> peaks =
      ResponsePeaksOf({acc, {}, 0.01}, std::vector<SpectrumOscillator>{{0.5, 0.05}, {5.0, 0.05}});
  for (const ResponsePeaks& p : peaks) EXPECT_FALSE(p.finite);
  const std::vector<ResponsePeaks> before =
      ResponsePeaksOf({std::span<const double>(acc).first(200), {}, 0.01},
                      std::vector<SpectrumOscillator>{{0.5, 0.05}});
  EXPECT_TRUE(before.front().finite);
}

}  // namespace
}  // namespace rvtmatch
