// The text of the output files at production size: one time-history record
// of 16384 samples laid out six to a line in E12.5 (the acceleration,
// velocity and displacement files each hold one), formatted alone by the
// general write statement and by the dedicated line writer, and written
// whole to a file under the system's temporary folder. Run with
// --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "output/histories.h"
#include "textio/format.h"
#include "textio/outfile.h"

namespace rvtmatch {
namespace {

// A record-like signal: decaying noise over five decades of amplitude.
std::vector<float> Samples(int32_t n) {
  std::mt19937 gen(7u);
  std::normal_distribution<float> noise(0.0f, 0.1f);
  std::vector<float> x(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] =
        noise(gen) * std::exp(-11.0f * static_cast<float>(i) / static_cast<float>(n));
  }
  return x;
}

void BM_HistoryRecordText(benchmark::State& state) {
  const std::vector<float> x = Samples(16384);
  static const Format kSamples = Format::Parse("(6E12.5)");
  std::vector<Value> values(x.begin(), x.end());
  for (auto _ : state) {
    std::string text;
    text.reserve(16384 * 13);
    AppendStatement(text, kSamples, values);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_HistoryRecordText)->Unit(benchmark::kMicrosecond);

void BM_HistoryRecordLines(benchmark::State& state) {
  const std::vector<float> x = Samples(16384);
  for (auto _ : state) {
    std::string text;
    text.reserve(16384 * 13);
    AppendEFieldLines(text, x, 6, 12, 5);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_HistoryRecordLines)->Unit(benchmark::kMicrosecond);

void BM_HistoryFileBody(benchmark::State& state) {
  const std::vector<float> x = Samples(16384);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "rvtmatch-bench-history.txt";
  for (auto _ : state) {
    std::filesystem::remove(path);
    OutputFile file = OutputFile::CreateNew(path.string());
    WriteHistoryFileBody(file, HistoryKind::kAcceleration, 16384, 0.005f, 0.3f, x.data());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_HistoryFileBody)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace rvtmatch

BENCHMARK_MAIN();
