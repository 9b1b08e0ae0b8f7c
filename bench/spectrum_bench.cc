// The double-precision response spectrum of the `spectrum` command: 300
// periods log-spaced from 0.01 to 10 s at 5 % damping on a record of 16384
// samples at 0.005 s. In one run: the plain loop (one oscillator after
// another, on the straightforward kernel path), the lanes (the fast path:
// widest level, both cores; once more with the CPU time of both threads),
// the lanes pinned to each level and thread count, a pair of components with
// RotD, and the whole command as a user runs it (process start to exit:
// reading a PEER file and the period list, the spectrum, the CSV to
// /dev/null). Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/kernel_path.h"
#include "common/simd.h"
#include "run_program.h"
#include "spectrum/response_lanes.h"
#include "spectrum/response_spectrum.h"

namespace rvtmatch {
namespace {

// The peaks on one kernel path, whichever the thread had chosen.
std::vector<ResponsePeaks> PeaksOn(KernelPath path, const GroundMotion& motion,
                                   std::span<const SpectrumOscillator> oscillators) {
  const ScopedKernelPath chosen(path);
  return ResponsePeaksOf(motion, oscillators);
}

namespace fs = std::filesystem;

constexpr int32_t kSamples = 16384;
constexpr double kDt = 0.005;
constexpr int32_t kPeriods = 300;

// Gaussian noise under a build-up / strong-motion / decay envelope, fixed
// seed, peak of a few tenths of g: a stand-in for a recorded component.
std::vector<double> EnvelopedNoise(uint32_t seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> noise(0.0, 0.08);
  std::vector<double> acc(kSamples);
  for (int32_t i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples;
    const double envelope = t < 0.1 ? t / 0.1 : std::exp(-3.0 * (t - 0.1));
    acc[static_cast<size_t>(i)] = envelope * noise(gen);
  }
  return acc;
}

std::vector<double> LogSpacedPeriods() {
  std::vector<double> periods;
  for (int32_t i = 0; i < kPeriods; ++i) {
    periods.push_back(0.01 * std::pow(1000.0, static_cast<double>(i) / (kPeriods - 1)));
  }
  return periods;
}

std::vector<SpectrumOscillator> Oscillators() {
  std::vector<SpectrumOscillator> osc;
  for (const double T : LogSpacedPeriods()) osc.push_back({1.0 / T, 0.05});
  return osc;
}

template <typename Peaks>
void RunPeaks(benchmark::State& state, bool pair, Peaks peaks) {
  const std::vector<double> h1 = EnvelopedNoise(20240601u), h2 = EnvelopedNoise(20240602u);
  const GroundMotion motion{h1, pair ? std::span<const double>(h2) : std::span<const double>(),
                            kDt};
  const std::vector<SpectrumOscillator> osc = Oscillators();
  for (auto _ : state) {
    std::vector<ResponsePeaks> p = peaks(motion, osc);
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
}

void BM_SpectrumPlain_300Periods_16384Samples(benchmark::State& state) {
  RunPeaks(state, false, [](const GroundMotion& m, const std::vector<SpectrumOscillator>& o) {
    return PeaksOn(KernelPath::kStraightforward, m, o);
  });
}
BENCHMARK(BM_SpectrumPlain_300Periods_16384Samples)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpectrumLanes_300Periods_16384Samples(benchmark::State& state) {
  RunPeaks(state, false, [](const GroundMotion& m, const std::vector<SpectrumOscillator>& o) {
    return PeaksOn(KernelPath::kFast, m, o);
  });
}
BENCHMARK(BM_SpectrumLanes_300Periods_16384Samples)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same with the CPU time of both threads: on a loaded machine, where the
// two threads do not get two cores, the work itself next to the plain loop's.
BENCHMARK(BM_SpectrumLanes_300Periods_16384Samples)
    ->Name("BM_SpectrumLanesProcessCpu_300Periods_16384Samples")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The lanes pinned: range(0) = doubles per vector (2, 4, 8), range(1) =
// threads (1, 2).
void BM_SpectrumLanesPinned_300Periods_16384Samples(benchmark::State& state) {
  const SimdLevel level = state.range(0) == 8   ? SimdLevel::kAvx512
                          : state.range(0) == 4 ? SimdLevel::kAvx2
                                                : SimdLevel::kPortable;
  if (!SimdLevelAvailable(level)) {
    state.SkipWithError("instruction set not available on this processor");
    return;
  }
  const LaneThreads threads = state.range(1) == 2 ? LaneThreads::kTwo : LaneThreads::kOne;
  RunPeaks(state, false, [&](const GroundMotion& m, const std::vector<SpectrumOscillator>& o) {
    return ResponsePeaksInLanes(level, threads, m, o);
  });
}
BENCHMARK(BM_SpectrumLanesPinned_300Periods_16384Samples)
    ->ArgsProduct({{2, 4, 8}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A pair with RotD50 and RotD100: range(0) = 0 plain, 1 lanes.
void BM_SpectrumPairRotD_300Periods_16384Samples(benchmark::State& state) {
  const KernelPath path = state.range(0) == 1 ? KernelPath::kFast : KernelPath::kStraightforward;
  RunPeaks(state, true, [&](const GroundMotion& m, const std::vector<SpectrumOscillator>& o) {
    return PeaksOn(path, m, o);
  });
}
BENCHMARK(BM_SpectrumPairRotD_300Periods_16384Samples)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A folder with the record as a PEER file and the period list.
fs::path CommandFolder() {
  std::string pattern = (fs::temp_directory_path() / "rvtmatch-spectrum-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  const fs::path dir = pattern;
  std::ofstream record(dir / "record.AT2");
  record << "PEER NGA STRONG MOTION DATABASE RECORD\nbenchmark record\n"
            "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=  "
         << kSamples << ", DT=   0.005 SEC\n";
  char sample[24];
  const std::vector<double> acc = EnvelopedNoise(20240601u);
  for (size_t i = 0; i < acc.size(); ++i) {
    std::snprintf(sample, sizeof sample, "%15.7E", acc[i]);
    record << sample << (i % 5 == 4 ? "\n" : "");
  }
  std::ofstream periods(dir / "periods.txt");
  for (const double T : LogSpacedPeriods()) periods << T << "\n";
  return dir;
}

// Runs `rvtmatch spectrum record.AT2 --periods periods.txt` in dir, standard
// output on /dev/null; returns its exit status.
int RunCommand(const fs::path& dir) {
  std::vector<std::string> args = {RVTMATCH_BINARY, "spectrum", "record.AT2", "--periods",
                                   "periods.txt"};
  return RunProgramIn(dir, std::move(args));
}

void BM_SpectrumCommandWithFile_300Periods_16384Samples(benchmark::State& state) {
  const fs::path dir = CommandFolder();
  for (auto _ : state) {
    if (RunCommand(dir) != 0) {
      state.SkipWithError("rvtmatch spectrum failed");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SpectrumCommandWithFile_300Periods_16384Samples)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace rvtmatch

BENCHMARK_MAIN();
