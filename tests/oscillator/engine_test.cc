// The oscillator engine against the plain loop, for every client: SPECT and
// the wavelet finish's peak tracking (single precision), the response
// spectrum of a record and of a pair with its RotD (double). Each client's
// outputs must be the plain loop's bits at every instruction-set level, on
// one core and on two, for records long and short and for oscillators with
// one step a sample, sub-steps, and a count the sub-step rule refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/kernel_path.h"
#include "common/simd.h"
#include "oscillator/float_lanes.h"
#include "oscillator/setup.h"
#include "spectrum/response_lanes.h"
#include "spectrum/response_spectrum.h"
#include "support/noise.h"
#include "timedomain/spect.h"

namespace rvtmatch {
namespace {

constexpr float kDT = 0.01f;
constexpr float kDamping = 0.05f;

// 0.05 to 150 Hz (15 sub-steps at the top), several of two sub-steps (whose
// first sub-step ends half-way between two samples, where a tracked peak
// counts for the earlier one), the boundary of one sub-step just below
// 10·DT, and a frequency whose count the rule refuses.
std::vector<float> Frequencies() {
  std::vector<float> f;
  for (int32_t i = 0; i < 29; ++i) {
    f.push_back(static_cast<float>(0.05 * std::pow(3000.0, i / 28.0)));
  }
  for (const float two_sub_steps : {10.9f, 12.5f, 14.6f, 16.0f, 18.0f}) f.push_back(two_sub_steps);
  f.push_back(10.0f / 1.005f);
  f.push_back(1.0e7f);
  return f;
}

// Where the engine runs; none: the plain loop.
struct Engine {
  SimdLevel level;
  LaneThreads threads;
};

struct Input {
  std::vector<float> a1, a2;
};

// A client's outputs as bit patterns, in a fixed order.
using Bits = std::vector<uint64_t>;

Bits SpectBits(const Input& in, std::optional<Engine> e) {
  SPDATA sp;
  sp.DAMP = kDamping;
  const std::vector<float> f = Frequencies();
  sp.NFREQ = 2 + static_cast<int32_t>(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    sp.OMEGA[i + 2] = kTwoPi * f[i];
    sp.PERIOD[i + 2] = 1.0f / f[i];
  }
  std::vector<float> PAA(kMaxFreq, -7.0f), PRV(kMaxFreq, -7.0f);
  const auto NPT = static_cast<int32_t>(in.a1.size());
  if (e) {
    SPECTWith(e->level, e->threads, sp, NPT, kDT, in.a1.data(), PAA.data(), PRV.data());
  } else {
    SPECTReference(sp, NPT, kDT, in.a1.data(), PAA.data(), PRV.data());
  }
  Bits bits;
  for (size_t i = 0; i < PAA.size(); ++i) {
    bits.push_back(std::bit_cast<uint32_t>(PAA[i]));
    bits.push_back(std::bit_cast<uint32_t>(PRV[i]));
  }
  return bits;
}

std::vector<OscillatorSetup<float>> FloatSetups() {
  std::vector<OscillatorSetup<float>> osc;
  const float r = std::sqrt(1.0f - kDamping * kDamping);
  for (const float f : Frequencies()) {
    osc.push_back(SetUpOscillator(kDT, 1.0f / f, kTwoPi * f, kDamping, r));
  }
  return osc;
}

std::vector<LanePeak> Tracked(const Input& in, std::optional<Engine> e) {
  const std::vector<OscillatorSetup<float>> osc = FloatSetups();
  std::vector<LanePeak> peaks(osc.size(), LanePeak{-7.0f, -7});
  const auto NS1 = static_cast<int32_t>(in.a1.size()) - 1;
  if (e) {
    FloatPeaksInLanes(e->level, e->threads, PeakKind::kTracked, in.a1.data(), NS1, osc, peaks);
  } else {
    FloatPeaksPlain(PeakKind::kTracked, in.a1.data(), NS1, osc, peaks);
  }
  return peaks;
}

Bits TrackerBits(const Input& in, std::optional<Engine> e) {
  Bits bits;
  for (const LanePeak& p : Tracked(in, e)) {
    bits.push_back(std::bit_cast<uint32_t>(p.x));
    bits.push_back(static_cast<uint32_t>(p.at));
  }
  return bits;
}

// The tracked peak's magnitude is RES(1) of SPECT's own transcription.
Bits TrackedMagnitudeBits(const Input& in, std::optional<Engine> e) {
  Bits bits;
  if (e) {
    for (const LanePeak& p : Tracked(in, e))
      bits.push_back(std::bit_cast<uint32_t>(std::fabs(p.x)));
    return bits;
  }
  const auto NS1 = static_cast<int32_t>(in.a1.size()) - 1;
  const float r = std::sqrt(1.0f - kDamping * kDamping);
  for (const float f : Frequencies()) {
    const float W = kTwoPi * f, T = 1.0f / f;
    float RES[3];
    if (SubStepsOf(kDT, T, kMaxSubSteps) == 1) {
      CMPMAX(NS1, kDT, in.a1.data(), T, W, W * W, W * (W * W), W * r, kDamping, RES);
    } else {
      UCMPMX(NS1, kDT, in.a1.data(), T, W, W * W, W * (W * W), W * r, kDamping, RES);
    }
    bits.push_back(std::bit_cast<uint32_t>(RES[0]));
  }
  return bits;
}

Bits RecordBits(const Input& in, bool pair, std::optional<Engine> e) {
  const std::vector<double> a1(in.a1.begin(), in.a1.end()), a2(in.a2.begin(), in.a2.end());
  std::vector<SpectrumOscillator> osc;
  for (const float f : Frequencies()) osc.push_back({static_cast<double>(f), 0.05});
  const GroundMotion motion{a1, pair ? std::span<const double>(a2) : std::span<const double>(),
                            static_cast<double>(kDT)};
  std::vector<ResponsePeaks> peaks;
  if (e) {
    peaks = ResponsePeaksInLanes(e->level, e->threads, motion, osc);
  } else {
    const ScopedKernelPath plain(KernelPath::kStraightforward);
    peaks = ResponsePeaksOf(motion, osc);
  }
  Bits bits;
  for (const ResponsePeaks& p : peaks) {
    for (const double v : {p.x1, p.x2, p.rotd50, p.rotd100})
      bits.push_back(std::bit_cast<uint64_t>(v));
    bits.push_back(p.finite ? 1 : 0);
  }
  return bits;
}

struct Client {
  std::string name;
  std::function<Bits(const Input&, std::optional<Engine>)> run;
};

std::vector<Client> Clients() {
  return {
      {"SPECT (single)", SpectBits},
      {"peak tracking (single)", TrackerBits},
      {"peak tracking against CMPMAX/UCMPMX (single)", TrackedMagnitudeBits},
      {"record spectrum (double)",
       [](const Input& in, std::optional<Engine> e) { return RecordBits(in, false, e); }},
      {"pair and RotD (double)",
       [](const Input& in, std::optional<Engine> e) { return RecordBits(in, true, e); }},
  };
}

std::string LevelName(SimdLevel level) {
  switch (RunnableLevel(level)) {
    case SimdLevel::kAvx512:
      return "AVX-512";
    case SimdLevel::kAvx2:
      return "AVX2";
    default:
      return "portable";
  }
}

TEST(OscillatorEngine, EveryClientAtEveryLevelAndCoreCountGivesThePlainLoopsBits) {
  struct Record {
    std::string name;
    int32_t samples;
  };
  for (const Record& rec : {Record{"1500 samples", 1500}, Record{"17 samples", 17},
                            Record{"2 samples", 2}, Record{"1 sample", 1}}) {
    const Input in{GaussianNoise(3u, static_cast<size_t>(rec.samples), 0.15f),
                   GaussianNoise(4u, static_cast<size_t>(rec.samples), 0.15f)};
    for (const Client& client : Clients()) {
      const Bits plain = client.run(in, std::nullopt);
      for (const SimdLevel level : {SimdLevel::kPortable, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
        for (const LaneThreads threads : {LaneThreads::kOne, LaneThreads::kTwo}) {
          const Bits engine = client.run(in, Engine{level, threads});
          EXPECT_EQ(engine, plain)
              << client.name << ", " << rec.name << ", " << LevelName(level) << ", "
              << (threads == LaneThreads::kTwo ? "two cores" : "one core");
        }
      }
    }
  }
}

// Guards the identities above against a plain loop that itself gives
// nothing: on the long record every admitted oscillator has a peak, and the
// refused one stays at rest.
TEST(OscillatorEngine, PeaksOfANoiseRecordAreNotTrivial) {
  const Input in{GaussianNoise(3u, 1500, 0.15f), {}};
  const std::vector<LanePeak> peaks = Tracked(in, std::nullopt);
  for (size_t i = 0; i + 1 < peaks.size(); ++i) {
    EXPECT_GT(std::fabs(peaks[i].x), 0.0f) << "oscillator " << i;
    EXPECT_GT(peaks[i].at, 0) << "oscillator " << i;
  }
  EXPECT_EQ(peaks.back().x, 0.0f);
}

}  // namespace
}  // namespace rvtmatch
