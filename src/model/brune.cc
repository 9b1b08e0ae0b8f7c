#include "model/brune.h"

#include "common/mathfns.h"
#include "common/two_part.h"
#include "model/interp.h"
#include "model/samp.h"

namespace rvtmatch {
namespace {

// The fmax filter's integer power, as repeated multiplication in double.
inline double IntegerPower(double y, int32_t n) {
  const int32_t count = n < 0 ? -n : n;
  double p = 1.0;
  for (int32_t j = 0; j < count; ++j) p *= y;
  return n < 0 ? 1.0 / p : p;
}

// Step 5. Far below FMAX the factor is 1 to within single precision, so the
// logarithm test skips the power there; once the filter has engaged, every
// later (higher) frequency of the call is filtered without the test.
// Far below FMAX: the factor is 1 to within single precision.
inline bool FmaxNegligible(const FADATA& fa, double f) {
  const double y = f / static_cast<double>(fa.FMAX);
  return static_cast<double>(fa.NFMAX2) * std::log10(y) < -36.0;
}

inline float ApplyFmax(const FADATA& fa, double f, float fas, bool& engaged) {
  const double y = f / static_cast<double>(fa.FMAX);
  if (!engaged) {
    if (FmaxNegligible(fa, f)) return fas;
    engaged = true;
  }
  return static_cast<float>(static_cast<double>(fas) / std::sqrt(1.0 + IntegerPower(y, fa.NFMAX2)));
}

// Step 7. The layer's complex wave number (2 pi f / SOILSV)(1 + i SOILDAMP)
// goes to SAMP through the site block.
inline float ApplySoil(SMDATA& sm, const PIDATA& pi, double f, float fas) {
  sm.WNR = static_cast<float>(static_cast<double>(pi.TWOPI) * f / static_cast<double>(sm.SOILSV));
  sm.WNI = static_cast<float>(static_cast<double>(sm.WNR) * static_cast<double>(sm.SOILDAMP));
  float amp = 0.0f;
  SAMP(sm, amp);
  return static_cast<float>(static_cast<double>(fas) * static_cast<double>(amp));
}

}  // namespace

void BRUNE(const FADATA& fa, SMDATA& sm, const AMDATA& am, const PIDATA& pi, int32_t I1, int32_t I2,
           const float F[], float FAS[]) {
  bool fmax_engaged = false;  // not before the first frequency of the call (step 5)
  const double Q = static_cast<double>(fa.Q), FQ = static_cast<double>(fa.FQ),
               ETA = static_cast<double>(fa.ETA), FC = static_cast<double>(fa.FC);
  const double PIRB = static_cast<double>(fa.PIRB), SLEVEL = static_cast<double>(fa.SLEVEL);
  const double PIKAPPA = static_cast<double>(fa.PIKAPPA);
  const bool variable_q = fa.FQ != 0.0f && fa.ETA != 0.0f;
  // An empty table has no value to look up; the factor then stays neutral.
  const bool use_table = fa.KEY2 == 1 && am.NAMP > 0;
  const bool use_fmax = fa.FMAX != 0.0f && fa.NFMAX2 != 0;
  const bool use_kappa = fa.KAPPA != 0.0f;
  const bool use_soil = fa.KEY1 != 0;

  float A = 1.0f;
  for (int32_t i = I1; i <= I2; ++i) {
    const float f_single = F[i - 1];
    const double f = static_cast<double>(f_single);
    // 1. Quality factor.
    const double q_f = variable_q ? Q * std::pow(f / FQ, ETA) : Q;
    // 2. Omega-square source shape, normalised to its high-frequency plateau.
    const double fc_over_f = FC / f;
    const double shape = 1.0 / (1.0 + fc_over_f * fc_over_f);
    // 3. Site amplification table, end values held.
    if (use_table) INTERP(am.AMPF.data(), am.AMPA.data(), am.NAMP, f_single, A);
    // 4. Base value: anelastic attenuation times the source term.
    float fas =
        static_cast<float>(std::exp(-PIRB * f / q_f) * SLEVEL * shape * static_cast<double>(A));
    // 5. fmax filter.
    if (use_fmax) fas = ApplyFmax(fa, f, fas, fmax_engaged);
    // 6. Kappa filter.
    if (use_kappa) fas = static_cast<float>(static_cast<double>(fas) * std::exp(-PIKAPPA * f));
    // 7. Soil layer over rock.
    if (use_soil) fas = ApplySoil(sm, pi, f, fas);
    FAS[i - 1] = fas;
  }
}

void BRUNEInTwoParts(const FADATA& fa, SMDATA& sm, const AMDATA& am, const PIDATA& pi, int32_t I1,
                     int32_t I2, const float F[], float FAS[]) {
  // The soil layer passes its wave numbers through SMDATA point by point.
  if (fa.KEY1 != 0) {
    BRUNE(fa, sm, am, pi, I1, I2, F, FAS);
    return;
  }
  // Each half starts with the fmax filter not engaged. That gives the same
  // values: where the test skips the filter, y^NFMAX2 < 1e-36, so that
  // 1 + y^NFMAX2 is exactly 1 in double and the filter would leave the value
  // as it is.
  RunHalvesIfLarge(I1, I2 + 1, [&](int32_t first, int32_t end) {
    BRUNE(fa, sm, am, pi, first, end - 1, F, FAS);
  });
}

}  // namespace rvtmatch
