// Whole runs: the standard scenario (bench/standard: MW 7.6 at 79 km,
// built-in far-field seed of 16384 points, 100 oscillators, NIT1 = NIT2 = 10,
// KEY6 = 3) and the bundled example (examples/: MW 6.5 at 25 km, 8192
// points, 60 oscillators, NIT1 = NIT2 = 3), each run by the built program as a user runs it: a
// fresh folder with the deck and the frequency file, the three file names on the command line,
// timed from process start to exit. The argument selects the kernels: 0 the
// default, 1 --straightforward. Counters: the child's CPU time (user +
// system, ms) and its peak resident memory (MiB). Run with
// --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace {
namespace fs = std::filesystem;

// The scenarios a run benchmark can take: the standard one of bench/standard
// and the bundled example of examples/.
const char* const kScenarioFolders[] = {"bench/standard", "examples"};

void CopyScenario(const fs::path& to, int scenario) {
  const fs::path from = fs::path(RVTMATCH_SOURCE_DIR) / kScenarioFolders[scenario];
  for (const char* name : {"deck.dat", "freq.dat"}) fs::copy_file(from / name, to / name);
}

// Largest resident set of any child waited for so far (MiB).
double ChildPeakMiB() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void RunScenario(benchmark::State& state, int scenario, const std::vector<std::string>& options) {
  std::vector<std::string> args = {RVTMATCH_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  for (const char* name : {"deck.dat", "report.txt", "freq.dat"}) args.push_back(name);
  rvtmatch::RunInFreshFolders(state, args, "run",
                              [&](const fs::path& dir) { CopyScenario(dir, scenario); });
  state.counters["peak_rss_MiB"] = ChildPeakMiB();
}

std::vector<std::string> Straightforward(const benchmark::State& state) {
  if (state.range(0) != 0) return {"--straightforward"};
  return {};
}

void BM_StandardRun(benchmark::State& state) { RunScenario(state, 0, Straightforward(state)); }
void BM_ExampleRun(benchmark::State& state) { RunScenario(state, 1, Straightforward(state)); }

// The standard scenario with the options that change the records: compare
// with StandardRun/straightforward:0 of the same run of the benchmark.
void BM_StandardRunBaseline(benchmark::State& state) { RunScenario(state, 0, {"--baseline"}); }
void BM_StandardRunPreserveSeed(benchmark::State& state) {
  RunScenario(state, 0, {"--preserve-seed"});
}

BENCHMARK(BM_ExampleRun)
    ->Name("ExampleRun")
    ->ArgName("straightforward")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StandardRun)
    ->Name("StandardRun")
    ->ArgName("straightforward")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StandardRunBaseline)
    ->Name("StandardRun/baseline")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StandardRunPreserveSeed)
    ->Name("StandardRun/preserve-seed")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
