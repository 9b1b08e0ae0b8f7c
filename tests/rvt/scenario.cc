/*
 * Builds the run context for the random-vibration tests, deriving the source and path values first
 * and then laying out the frequency list that NFREQ counts.
 */
#include "rvt/scenario.h"

#include <cmath>

#include "common/mathfns.h"

namespace rvtmatch::rvt_test {

namespace {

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
  // Order matters from here: FC feeds RADIUS and DRVT, R feeds ATTEN and PIRB, and SLEVEL needs
  // both RADIUS and ATTEN.
  fa.FC = 21.07f * mv.BETA * std::pow(mv.DSIGMA, 0.33333334f) * std::exp(-1.15f * mv.MW);
  mv.RADIUS = 2.34f * mv.BETA / (6.2831855f * fa.FC);
  mv.R = std::sqrt(mv.DEPTH * mv.DEPTH + mv.REPI * mv.REPI);
  mv.ATTEN = 1.0f / mv.R;
  fa.SLEVEL = mv.DSIGMA * 7.8f * mv.RADIUS * mv.ATTEN / (mv.RHO * mv.BETA);
  mv.HERR = 0.0f;
  mv.DRVT = 1.0f / fa.FC + mv.HERR;
  fa.PIRB = run.pidata.PI * mv.R / mv.BETA;
  fa.SLEVEL = fa.SLEVEL / 981.0f;
}

}  // namespace

std::unique_ptr<RunContext> MakeScenario(int32_t oscillators) {
  auto run = std::make_unique<RunContext>();
  FillSourceAndPath(*run);
  run->spdata.DAMP = 5.0f / 100.0f;
  run->spdata.NFREQ = oscillators + 2;
  run->list.FREQ[0] = 0.02f;
  run->list.FREQ[1] = 0.05f;
  for (int32_t j = 0; j < oscillators; ++j) {
    // One oscillator would divide zero by zero, so it takes fraction 0 and lands on 0.1 Hz; three
    // give 0.1, about 3.16 and 100 Hz.
    const double fraction = oscillators > 1 ? static_cast<double>(j) / (oscillators - 1) : 0.0;
    run->list.FREQ[j + 2] = static_cast<float>(0.1 * std::pow(1000.0, fraction));
  }
  return run;
}

}  // namespace rvtmatch::rvt_test
