// Time-domain kernels at production size: the oscillator response spectrum
// of one time-domain pass (fast and plain, and the fast one pinned to each
// instruction-set level and thread count) and the transform (plain at the
// largest length, with its twiddle scratch at the usual and the largest).
// Run with --benchmark_repetitions=5 for medians; the processor's model
// name is printed in the context lines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/blocks.h"
#include "common/simd.h"
#include "timedomain/cool.h"
#include "timedomain/spect.h"

namespace rvtmatch {
namespace {

// Gaussian noise under a build-up / strong-motion / decay envelope, fixed
// seed, peak of a few tenths of g: a stand-in for a synthetic record.
std::vector<float> EnvelopedNoise(int32_t n, float DT) {
  std::mt19937 gen(20240601u);
  std::normal_distribution<float> noise(0.0f, 0.08f);
  std::vector<float> acc(static_cast<size_t>(n));
  const float duration = static_cast<float>(n) * DT;
  for (int32_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) * DT / duration;
    const float envelope = t < 0.1f ? t / 0.1f : std::exp(-3.0f * (t - 0.1f));
    acc[static_cast<size_t>(i)] = envelope * noise(gen);
  }
  return acc;
}

// 300 oscillators log-spaced 0.1-100 Hz at 5 % damping.
SPDATA LogSpacedOscillators() {
  SPDATA sp;
  sp.DAMP = 0.05f;
  const int32_t count = 300;
  sp.NFREQ = count + 2;
  for (int32_t i = 0; i < count; ++i) {
    const double f = 0.1 * std::pow(1000.0, static_cast<double>(i) / (count - 1));
    sp.OMEGA[static_cast<size_t>(i + 2)] = kTwoPi * static_cast<float>(f);
    sp.PERIOD[static_cast<size_t>(i + 2)] = 1.0f / static_cast<float>(f);
  }
  return sp;
}

// One time-domain pass of the large case: 300 oscillators on 16384 samples,
// by spect(sp, NPT, DT, ACC, PAA, PRV).
template <typename Spect>
void RunSpect(benchmark::State& state, Spect spect) {
  const float DT = 0.005f;
  const int32_t NPT = 16384;
  const std::vector<float> acc = EnvelopedNoise(NPT, DT);
  const SPDATA sp = LogSpacedOscillators();
  std::vector<float> PAA(kMaxFreq), PRV(kMaxFreq);
  for (auto _ : state) {
    spect(sp, NPT, DT, acc.data(), PAA.data(), PRV.data());
    benchmark::DoNotOptimize(PAA.data());
    benchmark::ClobberMemory();
  }
  state.counters["oscillator_samples_per_s"] = benchmark::Counter(
      static_cast<double>(300 * (NPT - 1)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SPECT_300Oscillators_16384Samples(benchmark::State& state) { RunSpect(state, SPECT); }
BENCHMARK(BM_SPECT_300Oscillators_16384Samples)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SPECTReference_300Oscillators_16384Samples(benchmark::State& state) {
  RunSpect(state, SPECTReference);
}
BENCHMARK(BM_SPECTReference_300Oscillators_16384Samples)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The fast path pinned to one instruction-set level and thread count:
// range(0) = lanes (4, 8, 16), range(1) = threads (1, 2).
void BM_SPECTLanes_300Oscillators_16384Samples(benchmark::State& state) {
  const SimdLevel level = state.range(0) == 16  ? SimdLevel::kAvx512
                          : state.range(0) == 8 ? SimdLevel::kAvx2
                                                : SimdLevel::kPortable;
  if (!SimdLevelAvailable(level)) {
    state.SkipWithError("instruction set not available on this processor");
    return;
  }
  const LaneThreads threads = state.range(1) == 2 ? LaneThreads::kTwo : LaneThreads::kOne;
  RunSpect(state, [&](const SPDATA& sp, int32_t NPT, float DT, const float ACC[], float PAA[],
                      float PRV[]) { SPECTWith(level, threads, sp, NPT, DT, ACC, PAA, PRV); });
}
BENCHMARK(BM_SPECTLanes_300Oscillators_16384Samples)
    ->ArgsProduct({{4, 8, 16}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each iteration reloads the input (a 512 KiB copy, about 1 % of the time)
// so that every transform sees the same finite data.
void BM_COOL_65536Points(benchmark::State& state) {
  const int32_t NN = 16;
  const int32_t n = 1 << NN;
  const std::vector<float> input = EnvelopedNoise(2 * n, 0.005f);
  std::vector<float> x(input.size());
  for (auto _ : state) {
    x = input;
    COOL(NN, x.data(), -1.0f);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_COOL_65536Points)->Unit(benchmark::kMillisecond);

// The same transforms with the per-call twiddle table, at the run's usual
// length (16384) and the largest (65536); range(0) = NN.
void BM_COOLWithTwiddles(benchmark::State& state) {
  const auto NN = static_cast<int32_t>(state.range(0));
  const int32_t n = 1 << NN;
  const std::vector<float> input = EnvelopedNoise(2 * n, 0.005f);
  std::vector<float> x(input.size());
  auto twiddles = std::make_unique<CoolTwiddles>();
  for (auto _ : state) {
    x = input;
    COOL(NN, x.data(), -1.0f, *twiddles);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_COOLWithTwiddles)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);

// The processor's model name as the kernel reports it (lscpu's "Model
// name"), so that every result file says what it was measured on.
std::string CpuModelName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

}  // namespace
}  // namespace rvtmatch

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("cpu_model", rvtmatch::CpuModelName());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
