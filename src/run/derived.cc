#include "run/derived.h"

#include <cmath>

#include "common/limits.h"
#include "common/mathfns.h"

namespace rvtmatch {

bool UsesSqrtAttenuation(const MAINVARS& mv) { return mv.R > 100.0f && mv.KEY3 == 1; }

void DeriveSourceAndPath(MAINVARS& mv, FADATA& fa, SPDATA& sp, PIDATA& pi) {
  sp.DAMP = mv.DAMPPCT / 100.0f;
  fa.NFMAX2 = 2 * mv.NFMAX;
  pi.TWOPI = kTwoPi;
  pi.PI = kPi;
  fa.PIKAPPA = fa.KAPPA * kPi;
  mv.HALFQ = 100.0f / (fa.Q * 2.0f);
  // Corner frequency of the omega-square source from stress drop and moment.
  fa.FC = 21.07f * mv.BETA * std::pow(mv.DSIGMA, 0.33333334f) * std::exp(-1.15f * mv.MW);
  mv.RADIUS = 2.34f * mv.BETA / (kTwoPi * fa.FC);
  mv.R = std::sqrt(mv.DEPTH * mv.DEPTH + mv.REPI * mv.REPI);
  mv.ATTEN = UsesSqrtAttenuation(mv) ? 0.1f / std::sqrt(mv.R) : 1.0f / mv.R;
  fa.SLEVEL = mv.DSIGMA * 7.8f * mv.RADIUS * mv.ATTEN / (mv.RHO * mv.BETA);
  mv.HERR = mv.KEY4 == 0 ? 0.0f : mv.R * 0.05f;
  mv.DRVT = 1.0f / fa.FC + mv.HERR;
}

void FinishSourceAndPath(const MAINVARS& mv, FADATA& fa, const PIDATA& pi) {
  fa.PIRB = pi.PI * mv.R / mv.BETA;
  fa.SLEVEL = fa.SLEVEL / kGravity;
}

}  // namespace rvtmatch
