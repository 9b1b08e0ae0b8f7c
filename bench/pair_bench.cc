// Whole runs of recorded pairs: each committed pair (tests/data) under a
// code-shaped and a scenario-shaped design spectrum, run by the built
// program with --baseline --preserve-seed, NIT1 = 5, NIT2 = 10, the
// standard list of 100 oscillators: the first component alone (mode 0) and
// the pair matched together (mode 1, RotD over 180 angles included).
// Counter: the child's CPU time (user + system, ms); compare the two modes
// of one case. Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "record_deck_text.h"
#include "run_program.h"

namespace {
namespace fs = std::filesystem;
using rvtmatch::testing::deck_text::PairCase;

PairCase Spectrum(PairCase c, bool code) {
  c.code = code;
  return c;
}

const PairCase kCases[] = {
    Spectrum(rvtmatch::testing::deck_text::kChinoHills, true),
    Spectrum(rvtmatch::testing::deck_text::kChinoHills, false),
    Spectrum(rvtmatch::testing::deck_text::kCoyoteLake, true),
    Spectrum(rvtmatch::testing::deck_text::kCoyoteLake, false),
    Spectrum(rvtmatch::testing::deck_text::kNorthridge, true),
    Spectrum(rvtmatch::testing::deck_text::kNorthridge, false),
};

void PrepareCase(const fs::path& dir, const PairCase& c) {
  std::ofstream(dir / "deck.dat") << rvtmatch::testing::deck_text::PairDeck(c);
  const fs::path data = fs::path(RVTMATCH_SOURCE_DIR) / "tests" / "data";
  fs::copy_file(data / "scenarios" / "standard" / "freq.dat", dir / "freq.dat");
  fs::copy_file(data / c.folder / c.first, dir / c.first);
  fs::copy_file(data / c.folder / c.second, dir / c.second);
}

void BM_PairCase(benchmark::State& state) {
  const PairCase& c = kCases[state.range(0)];
  std::vector<std::string> args = {RVTMATCH_BINARY, "--baseline", "--preserve-seed"};
  if (state.range(1) != 0) args.insert(args.end(), {"--pair", c.second});
  for (const char* name : {"deck.dat", "report.txt", "freq.dat"}) args.emplace_back(name);
  rvtmatch::RunInFreshFolders(state, args, "pair",
                              [&](const fs::path& dir) { PrepareCase(dir, c); });
  state.SetLabel(std::string(c.name) + (c.code ? " code" : " scenario"));
}

BENCHMARK(BM_PairCase)
    ->Name("PairCase")
    ->ArgNames({"case", "pair"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
