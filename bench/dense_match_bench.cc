// Whole runs of records for dynamic analysis: the cases of the dense-match
// test (a code-shaped and a scenario-shaped design spectrum, three built-in
// seeds and two recorded components named in the deck, 100 oscillators from
// 0.1 to 50 Hz, NIT1 = 5, NIT2 = 10), each run by the built program as a user
// runs it, in the default way (mode 0) and with --baseline --preserve-seed
// (mode 1). Counter: the child's CPU time (user + system, ms); compare the
// two modes of one case. Run with --benchmark_repetitions=5 and read the
// medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "record_deck_text.h"
#include "run_program.h"

namespace {
namespace fs = std::filesystem;
using rvtmatch::testing::deck_text::Case;

const auto& kCases = rvtmatch::testing::deck_text::kDenseMatchCases;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  if (!out) std::abort();
}

// The deck, the frequency file (the two peak rows, then 100 oscillators
// from 0.1 to 50 Hz evenly in ln f) and a named seed.
void PrepareCase(const fs::path& dir, const Case& c) {
  WriteText(dir / "deck.dat", rvtmatch::testing::deck_text::Deck(c));
  std::string freq = "     0.020\n     0.050\n";
  for (int i = 0; i < 100; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%10.3f\n", 0.1 * std::pow(500.0, i / 99.0));
    freq += line;
  }
  WriteText(dir / "freq.dat", freq);
  if (c.named_seed) {
    const fs::path data = fs::path(RVTMATCH_SOURCE_DIR) / "tests" / "data" / c.folder;
    fs::copy_file(data / c.seed_file, dir / c.seed_file);
  }
}

void BM_DenseMatchCase(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  std::vector<std::string> args = {RVTMATCH_BINARY};
  if (state.range(1) != 0) args.insert(args.end(), {"--baseline", "--preserve-seed"});
  for (const char* name : {"deck.dat", "report.txt", "freq.dat"}) args.emplace_back(name);
  rvtmatch::RunInFreshFolders(state, args, "dense",
                              [&](const fs::path& dir) { PrepareCase(dir, c); });
  state.SetLabel(c.name);
}

BENCHMARK(BM_DenseMatchCase)
    ->Name("DenseMatchCase")
    ->ArgNames({"case", "preserve"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
