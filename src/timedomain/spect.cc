#include "timedomain/spect.h"

#include <cmath>
#include <vector>

#include "common/kernel_path.h"
#include "common/limits.h"
#include "common/mathfns.h"
#include "oscillator/float_lanes.h"
#include "oscillator/setup.h"

namespace rvtmatch {

namespace {

void StoreResult(const OscillatorState<float>& s, float RES[3]) {
  RES[0] = s.r1;
  RES[1] = s.r2;
  RES[2] = s.r3;
}

}  // namespace

void CMPMAX(int32_t NS1, float DT, const float ACC[], [[maybe_unused]] float T, float W, float W2,
            float W3, float WD, float D, float RES[3]) {
  OscillatorState<float> s;
  IntegrateSamples(NS1, ACC, MakeOscillatorConstants(W, W2, W3, WD, D, DT), s);
  StoreResult(s, RES);
}

void UCMPMX(int32_t NS1, float DT, const float ACC[], float T, float W, float W2, float W3,
            float WD, float D, float RES[3]) {
  const int32_t NSUB = SubStepsOf(DT, T, kMaxSubSteps);
  const float h = DT / static_cast<float>(NSUB);
  OscillatorState<float> s;
  IntegrateSubSteps(NS1, ACC, NSUB, MakeOscillatorConstants(W, W2, W3, WD, D, h), s);
  StoreResult(s, RES);
}

void SPECTReference(const SPDATA& sp, int32_t NPT, float DT, const float ACC[], float PAA[],
                    float PRV[]) {
  const int32_t NS1 = NPT - 1;
  const float r = std::sqrt(1.0f - sp.DAMP * sp.DAMP);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const float W = sp.OMEGA[static_cast<size_t>(k - 1)];
    const float T = sp.PERIOD[static_cast<size_t>(k - 1)];
    const float W2 = W * W;
    const float W3 = W * W2;
    const float WD = W * r;
    float RES[3];
    // One step per sample (NSUB = 1) is CMPMAX, sub-steps UCMPMX.
    if (SubStepsOf(DT, T, kMaxSubSteps) == 1) {
      CMPMAX(NS1, DT, ACC, T, W, W2, W3, WD, sp.DAMP, RES);
    } else {
      UCMPMX(NS1, DT, ACC, T, W, W2, W3, WD, sp.DAMP, RES);
    }
    PRV[k - 1] = W * RES[0] * kGravity;
    PAA[k - 1] = W2 * RES[0];
  }
}

void SPECTWith(SimdLevel level, LaneThreads threads, const SPDATA& sp, int32_t NPT, float DT,
               const float ACC[], float PAA[], float PRV[]) {
  const float r = std::sqrt(1.0f - sp.DAMP * sp.DAMP);
  std::vector<OscillatorSetup<float>> osc;
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const auto i = static_cast<size_t>(k - 1);
    osc.push_back(SetUpOscillator(DT, sp.PERIOD[i], sp.OMEGA[i], sp.DAMP, r));
  }
  std::vector<LanePeak> peaks(osc.size());
  FloatPeaksInLanes(level, threads, PeakKind::kMagnitude, ACC, NPT - 1, osc, peaks);
  for (int32_t k = 3; k <= sp.NFREQ; ++k) {
    const float RES1 = peaks[static_cast<size_t>(k - 3)].x;
    const float W = sp.OMEGA[static_cast<size_t>(k - 1)];
    PRV[k - 1] = W * RES1 * kGravity;
    PAA[k - 1] = W * W * RES1;
  }
}

void SPECT(const SPDATA& sp, int32_t NPT, float DT, const float ACC[], float PAA[], float PRV[]) {
  if (StraightforwardKernels()) {
    SPECTReference(sp, NPT, DT, ACC, PAA, PRV);
  } else {
    SPECTWith(BestSimdLevel(), LaneThreads::kAuto, sp, NPT, DT, ACC, PAA, PRV);
  }
}

}  // namespace rvtmatch
