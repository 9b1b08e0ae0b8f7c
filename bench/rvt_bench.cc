// The random-vibration stage as the run drives it when matching: set-up, then
// NIT1 + 1 = 11 passes over 350 list entries, each pass followed by the ratio
// update toward a design spectrum. Scenario: MW 7.6, 60 bar, R about 80 km,
// β 3.6 km/s, ρ 2.8 g/cm³, Q = 250 f^0.6, κ 0.035 s, fmax 12 Hz of order 4,
// 5 % damping, DRVT = 1/FC. The fast stage uses both cores, so the time is
// wall-clock time and the CPU column is the CPU time of the whole process.
// Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/blocks.h"
#include "common/kernel_path.h"
#include "common/mathfns.h"
#include "model/interp.h"
#include "rvt/rvtstage.h"

namespace rvtmatch {
namespace {

constexpr int32_t kNIT1 = 10;
constexpr int32_t kOscillators = kMaxFreq - 2;

// Source and path blocks by the derived-parameter formulas.
void FillSourceAndPath(RunContext& run) {
  MAINVARS& mv = run.main;
  FADATA& fa = run.fadata;
  mv.DSIGMA = 60.0f;
  mv.RHO = 2.8f;
  mv.REPI = 79.0f;
  mv.DEPTH = 12.0f;
  mv.BETA = 3.6f;
  mv.MW = 7.6f;
  fa.Q = 250.0f;
  fa.FQ = 1.0f;
  fa.ETA = 0.6f;
  fa.FMAX = 12.0f;
  fa.NFMAX2 = 2 * 4;
  fa.KAPPA = 0.035f;
  fa.PIKAPPA = fa.KAPPA * 3.1415927f;
  fa.FC = 21.07f * mv.BETA * std::pow(mv.DSIGMA, 0.33333334f) * std::exp(-1.15f * mv.MW);
  mv.RADIUS = 2.34f * mv.BETA / (6.2831855f * fa.FC);
  mv.R = std::sqrt(mv.DEPTH * mv.DEPTH + mv.REPI * mv.REPI);
  mv.ATTEN = 1.0f / mv.R;
  fa.SLEVEL = mv.DSIGMA * 7.8f * mv.RADIUS * mv.ATTEN / (mv.RHO * mv.BETA);
  mv.DRVT = 1.0f / fa.FC;
  fa.PIRB = run.pidata.PI * mv.R / mv.BETA;
  fa.SLEVEL = fa.SLEVEL / 981.0f;
  run.spdata.DAMP = 5.0f / 100.0f;
}

// Two leading entries, then oscillators log-spaced from 0.1 to 100 Hz, and a
// design spectrum in g interpolated onto them.
void FillFrequencyListAndTarget(RunContext& run) {
  FREQLIST& fl = run.list;
  run.spdata.NFREQ = kMaxFreq;
  fl.FREQ[0] = 0.02f;
  fl.FREQ[1] = 0.05f;
  for (int32_t j = 0; j < kOscillators; ++j) {
    const double fraction = static_cast<double>(j) / (kOscillators - 1);
    fl.FREQ[j + 2] = static_cast<float>(0.1 * std::pow(1000.0, fraction));
  }
  const float tfreq[] = {0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 33.0f, 100.0f};
  const float tval[] = {0.0024f, 0.0072f, 0.03f,  0.066f, 0.108f,
                        0.12f,   0.096f,  0.066f, 0.054f, 0.0504f};
  run.main.NTARG = 10;
  for (int32_t i = 1; i <= run.spdata.NFREQ; ++i) {
    INTERP(tfreq, tval, run.main.NTARG, fl.FREQ[i - 1], fl.TSV[i - 1]);
  }
}

template <bool kReference>
void BM_RvtStage(benchmark::State& state) {
  auto run = std::make_unique<RunContext>();
  FillSourceAndPath(*run);
  FillFrequencyListAndTarget(*run);
  RunContext& r = *run;
  std::vector<int32_t> zero_entries;
  zero_entries.reserve(kMaxFreq);
  ChooseKernelPath(kReference ? KernelPath::kStraightforward : KernelPath::kFast);
  for (auto _ : state) {
    RvtSetup(r.fadata, r.smdata, r.amdata, r.pidata, r.spdata, r.list, r.blank);
    for (int32_t pass = 0; pass <= kNIT1; ++pass) {
      RvtPass(r.spdata, r.main.DRVT, r.pidata.TWOPI, r.list, r.blank, r.fnx, r.main.PEAK);
      zero_entries.clear();
      RvtUpdateRatios(r.spdata, r.main.NTARG, r.list, r.blank, zero_entries);
    }
    benchmark::DoNotOptimize(r.main.PEAK);
    benchmark::ClobberMemory();
  }
  ChooseKernelPath(KernelPath::kFast);
}

// One ratio update alone: 30000 grid ratios from the 350-entry list, by the
// merged walk (0) or by one INTERB scan per grid point (1).
void BM_RvtUpdateRatios(benchmark::State& state) {
  const KernelPath path = state.range(0) == 0 ? KernelPath::kFast : KernelPath::kStraightforward;
  auto run = std::make_unique<RunContext>();
  FillSourceAndPath(*run);
  FillFrequencyListAndTarget(*run);
  RunContext& r = *run;
  RvtSetup(r.fadata, r.smdata, r.amdata, r.pidata, r.spdata, r.list, r.blank);
  RvtPass(r.spdata, r.main.DRVT, r.pidata.TWOPI, r.list, r.blank, r.fnx, r.main.PEAK);
  std::vector<int32_t> zero_entries;
  zero_entries.reserve(kMaxFreq);
  ChooseKernelPath(path);
  for (auto _ : state) {
    zero_entries.clear();
    RvtUpdateRatios(r.spdata, r.main.NTARG, r.list, r.blank, zero_entries);
    benchmark::ClobberMemory();
  }
  ChooseKernelPath(KernelPath::kFast);
}

BENCHMARK(BM_RvtStage<false>)
    ->Name("RvtStage")
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RvtStage<true>)
    ->Name("RvtStageReference")
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RvtUpdateRatios)
    ->Name("RvtUpdateRatios")
    ->ArgName("straightforward")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rvtmatch

BENCHMARK_MAIN();
