// The fast SPECT against the plain transcription: PAA and PRV must be the
// same bits for every instruction-set level this processor offers, on one
// thread and on two.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/simd.h"
#include "oscillator/float_lanes.h"
#include "oscillator/setup.h"
#include "support/levels.h"
#include "timedomain/spect.h"

namespace rvtmatch {
namespace {
// Own namespace: the unity build compiles this file with spect_test.cc, which
// has helpers of the same names.
namespace lanes {

// Prefilled into both output arrays, so an entry written by one implementation but left alone by
// the other shows up as a bit mismatch.
constexpr float kUntouched = -7.0f;

enum class Record { kNoise, kSpike, kZeros };

struct Case {
  std::string name;
  std::vector<float> freqs;  // oscillator frequencies (Hz), list order
  int32_t NPT;
  float DT;
  // Fraction of critical damping, so 0.05 means 5 %.
  float damping;
  Record record;
};

// Equal ratios between neighbours, with both ends included: n = 9 from 0.1 to 100 gives u = 0.5 at
// i = 4, hence about 3.16 Hz. A single point takes u = 0, since 0/0 would make it NaN.
std::vector<float> LogSpaced(int32_t n, float lo, float hi) {
  std::vector<float> f(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double u = n == 1 ? 0.0 : static_cast<double>(i) / (n - 1);
    f[static_cast<size_t>(i)] =
        static_cast<float>(double{lo} * std::pow(double{hi} / double{lo}, u));
  }
  return f;
}

SPDATA Oscillators(const std::vector<float>& freqs, float damping) {
  SPDATA sp;
  sp.DAMP = damping;
  // NFREQ is the one-based number of the last entry, and oscillators start at entry 3 (index 2).
  // With 39 frequencies it is 41; with an empty list it is 2, so a loop from 3 to NFREQ does
  // nothing.
  sp.NFREQ = 2 + static_cast<int32_t>(freqs.size());
  for (size_t i = 0; i < freqs.size(); ++i) {
    sp.OMEGA[i + 2] = 6.2831855f * freqs[i];
    sp.PERIOD[i + 2] = 1.0f / freqs[i];
  }
  return sp;
}

std::vector<float> RecordOf(const Case& c) {
  // At least one element, so the spike index stays valid. kZeros matches neither branch below and
  // keeps this fill.
  std::vector<float> acc(static_cast<size_t>(std::max(c.NPT, 1)), 0.0f);
  if (c.record == Record::kSpike) {
    acc[acc.size() / 3] = 1.0f;
  } else if (c.record == Record::kNoise) {
    // The seed depends only on NPT and the number of frequencies, so repeated calls give the same
    // record. The two damping cases (700 samples, 20 frequencies) therefore share their noise and
    // differ in damping alone.
    std::mt19937 gen(static_cast<uint32_t>(c.NPT) * 7919u + c.freqs.size());
    std::normal_distribution<float> noise(0.0f, 0.15f);
    for (float& a : acc) a = noise(gen);
  }
  return acc;
}

std::vector<Case> Cases() {
  // DT = 0.01 s puts 10·DT at 1 s: 10 Hz and above are sub-stepped (NSUB up
  // to 10 at 100 Hz); 10/1.005 Hz has T just under 10·DT with one sub-step.
  std::vector<float> mixed = LogSpaced(37, 0.05f, 100.0f);
  // The two additions follow 100 Hz, so this list is not sorted, and they bring 37 entries to 39,
  // which is still odd.
  mixed.push_back(10.0f);
  mixed.push_back(10.0f / 1.005f);
  std::vector<float> shuffled = LogSpaced(45, 0.05f, 100.0f);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5u));
  // The non-triviality test takes the first entry, which must stay a noise case with oscillators.
  return {
      {"mixed_periods_odd_count", mixed, 1001, 0.01f, 0.05f, Record::kNoise},
      {"list_in_any_order", shuffled, 600, 0.01f, 0.05f, Record::kNoise},
      {"damping_2pct", LogSpaced(20, 0.05f, 100.0f), 700, 0.01f, 0.02f, Record::kNoise},
      {"damping_20pct", LogSpaced(20, 0.05f, 100.0f), 700, 0.01f, 0.20f, Record::kNoise},
      {"two_samples", LogSpaced(9, 0.1f, 100.0f), 2, 0.005f, 0.05f, Record::kNoise},
      {"three_samples", LogSpaced(9, 0.1f, 100.0f), 3, 0.005f, 0.05f, Record::kNoise},
      {"seventeen_samples", LogSpaced(33, 0.1f, 100.0f), 17, 0.005f, 0.05f, Record::kNoise},
      {"one_sample", LogSpaced(5, 0.1f, 100.0f), 1, 0.005f, 0.05f, Record::kNoise},
      {"long_record", LogSpaced(70, 0.1f, 100.0f), 16384, 0.005f, 0.05f, Record::kNoise},
      {"spike", LogSpaced(40, 0.05f, 100.0f), 2000, 0.02f, 0.05f, Record::kSpike},
      {"all_zero", LogSpaced(40, 0.05f, 100.0f), 512, 0.01f, 0.05f, Record::kZeros},
      {"no_oscillator", {}, 300, 0.01f, 0.05f, Record::kNoise},
      {"one_oscillator", {60.0f}, 300, 0.01f, 0.05f, Record::kNoise},
  };
}

struct Spectrum {
  std::vector<float> PAA = std::vector<float>(kMaxFreq, kUntouched);
  std::vector<float> PRV = std::vector<float>(kMaxFreq, kUntouched);
};

// Compares all kMaxFreq entries, including those outside the oscillator list. Comparing bit
// patterns tells +0 from -0 and accepts identical NaNs, neither of which a float comparison does.
void ExpectSameBits(const Spectrum& fast, const Spectrum& ref, const std::string& what) {
  for (size_t i = 0; i < fast.PAA.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(fast.PAA[i]), std::bit_cast<uint32_t>(ref.PAA[i]))
        << what << " PAA(" << i + 1 << ") " << fast.PAA[i] << " vs " << ref.PAA[i];
    EXPECT_EQ(std::bit_cast<uint32_t>(fast.PRV[i]), std::bit_cast<uint32_t>(ref.PRV[i]))
        << what << " PRV(" << i + 1 << ") " << fast.PRV[i] << " vs " << ref.PRV[i];
  }
}

TEST(SPECT, EveryLevelAndThreadingGivesTheBitsOfTheReference) {
  for (const Case& c : Cases()) {
    const SPDATA sp = Oscillators(c.freqs, c.damping);
    const std::vector<float> acc = RecordOf(c);
    Spectrum ref;
    SPECTReference(sp, c.NPT, c.DT, acc.data(), ref.PAA.data(), ref.PRV.data());
    for (const SimdLevel level : AvailableLevels()) {
      for (const LaneThreads threads : {LaneThreads::kOne, LaneThreads::kTwo}) {
        // Built anew for each combination; a reused one could hide an unwritten entry behind the
        // previous run's correct value.
        Spectrum fast;
        SPECTWith(level, threads, sp, c.NPT, c.DT, acc.data(), fast.PAA.data(), fast.PRV.data());
        ExpectSameBits(fast, ref,
                       c.name + " at " + std::to_string(LaneCount(level)) + " lanes, " +
                           (threads == LaneThreads::kTwo ? "two threads" : "one thread"));
      }
    }
    // The public entry point is checked too, with no level or thread count passed in.
    Spectrum dispatched;
    SPECT(sp, c.NPT, c.DT, acc.data(), dispatched.PAA.data(), dispatched.PRV.data());
    ExpectSameBits(dispatched, ref, c.name + " dispatched");
  }
}

// The packer puts LaneCount(level) oscillators in a unit and reads back as
// many peaks: the kernel of each level must integrate exactly that many
// lanes. Every lane of the unit holds an oscillator of its own; the lanes
// below the count must come back with that oscillator's plain-loop peak, the
// lanes above it untouched.
TEST(RunFloatLaneBatch, IntegratesExactlyTheLanesItsLevelCounts) {
  constexpr float kDT = 0.01f, kDamping = 0.05f;
  const Case c{"lanes", {}, 400, kDT, kDamping, Record::kNoise};
  const std::vector<float> acc = RecordOf(c);
  const float r = std::sqrt(1.0f - kDamping * kDamping);
  for (const SimdLevel level : AvailableLevels()) {
    FloatLaneUnit unit;
    std::vector<float> expected(kMaxFloatLanes);
    for (int32_t l = 0; l < kMaxFloatLanes; ++l) {
      // 0.5 to 8 Hz: periods above 10·DT, one step per sample.
      const float W = 6.2831855f * (0.5f + 0.5f * static_cast<float>(l));
      const OscillatorConstants<float> k =
          MakeOscillatorConstants(W, W * W, W * (W * W), W * r, kDamping, kDT);
      unit.k[l] = k;
      unit.x[l] = kUntouched;
      OscillatorState<float> s;
      IntegrateSamples(c.NPT - 1, acc.data(), k, s);
      expected[static_cast<size_t>(l)] = s.r1;
    }
    unit.NSUB = 1;
    FloatLaneUnit* const units[] = {&unit};
    RunFloatLaneBatch(level, PeakKind::kMagnitude, acc.data(), c.NPT - 1, units, 1);
    const int32_t lanes = LaneCount(level);
    for (int32_t l = 0; l < kMaxFloatLanes; ++l) {
      const float want = l < lanes ? expected[static_cast<size_t>(l)] : kUntouched;
      EXPECT_EQ(std::bit_cast<uint32_t>(unit.x[l]), std::bit_cast<uint32_t>(want))
          << "level of " << lanes << " lanes, lane " << l << ": " << unit.x[l] << " vs " << want;
    }
  }
}

TEST(SPECT, ResponseOfANonZeroRecordIsNotTrivial) {
  // Guards the identity test above against a reference that itself gives
  // zeros: the noise cases must give a positive response everywhere.
  const Case c = Cases().front();
  const SPDATA sp = Oscillators(c.freqs, c.damping);
  const std::vector<float> acc = RecordOf(c);
  Spectrum s;
  SPECT(sp, c.NPT, c.DT, acc.data(), s.PAA.data(), s.PRV.data());
  // k is one-based, hence k - 1. An entry left at the negative prefill, or one that is NaN, fails
  // here as well as a zero.
  for (int32_t k = 3; k <= sp.NFREQ; ++k) EXPECT_GT(s.PAA[k - 1], 0.0f) << "entry " << k;
}

}  // namespace lanes
}  // namespace
}  // namespace rvtmatch
