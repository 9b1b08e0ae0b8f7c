/*
 * Rescales a modulus or a finished record in place, taking each peak from the caller instead of
 * measuring it, and updates that peak along with the samples.
 */
#include "timedomain/histories.h"

#include "common/limits.h"

namespace rvtmatch {

namespace {

void Scale(float THOUT[], int32_t NPT, float s) {
  for (int32_t j = 0; j < NPT; ++j) THOUT[j] = s * THOUT[j];
}

}  // namespace

void ScaleModulusToCmPerSec(TMDATA& tm) {
  for (int32_t k = 0; k < tm.NF; ++k) {
    // Works in place, so a second call would apply the factor twice.
    tm.AMOD[static_cast<size_t>(k)] = kGravity * tm.AMOD[static_cast<size_t>(k)];
  }
}

bool NormalizeToTarget(float THOUT[], int32_t NPT, float target, float& PEAK) {
  if (PEAK == 0.0f) return false;
  Scale(THOUT, NPT, target / PEAK);
  PEAK = target;
  return true;
}

bool NormalizeByFactor(float THOUT[], int32_t NPT, float FACT, float RVTPEAK, float& PEAK) {
  if (FACT == 0.0f) return true;
  return NormalizeToTarget(THOUT, NPT, FACT > 0.0f ? FACT : RVTPEAK, PEAK);
}

bool NormalizeDisplacement(float THOUT[], int32_t NPT, float FACTD, float AMAX, float PKA,
                           float& PKD) {
  if (FACTD == 0.0f) return true;
  if (FACTD > 0.0f) return NormalizeToTarget(THOUT, NPT, FACTD, PKD);
  if (PKA == 0.0f) return false;
  // Needs PKA from before normalisation: once PKA equals AMAX, s is 1. With AMAX 0.3 and PKA 0.2,
  // a PKD of 4 becomes 6.
  const float s = AMAX / PKA;
  Scale(THOUT, NPT, s);
  PKD = s * PKD;
  return true;
}

}  // namespace rvtmatch
