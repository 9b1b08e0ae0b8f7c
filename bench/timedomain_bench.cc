// Time-domain kernels at production size: the oscillator response spectrum
// of one time-domain pass and the largest transform.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "common/blocks.h"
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

void BM_SPECT_300Oscillators_16384Samples(benchmark::State& state) {
  const float DT = 0.005f;
  const int32_t NPT = 16384;
  const std::vector<float> acc = EnvelopedNoise(NPT, DT);
  const SPDATA sp = LogSpacedOscillators();
  std::vector<float> PAA(kMaxFreq), PRV(kMaxFreq);
  for (auto _ : state) {
    SPECT(sp, NPT, DT, acc.data(), PAA.data(), PRV.data());
    benchmark::DoNotOptimize(PAA.data());
    benchmark::ClobberMemory();
  }
  state.counters["oscillator_samples_per_s"] = benchmark::Counter(
      static_cast<double>(300 * (NPT - 1)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SPECT_300Oscillators_16384Samples)->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace rvtmatch

BENCHMARK_MAIN();
