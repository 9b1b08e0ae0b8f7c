/*
 * Interpolates linearly in a table of ascending X, resuming the search at the last interval while
 * the arguments do not decrease.
 */
#include "timedomain/ascending_lookup.h"

namespace rvtmatch {

float AscendingLookup::Interior(float XV) {
  // A smaller XV, or a NaN, restarts the search at the first interval.
  if (!scanned_ || !(XV >= last_)) k_ = 1;
  scanned_ = true;
  last_ = XV;
  while (k_ < N_ - 1 && !(XV < X_[k_])) ++k_;
  const double x0 = static_cast<double>(X_[k_ - 1]);
  const double y0 = static_cast<double>(Y_[k_ - 1]);
  const double dx = static_cast<double>(X_[k_]) - x0;
  const double dy = static_cast<double>(Y_[k_]) - y0;
  return static_cast<float>(y0 + (static_cast<double>(XV) - x0) * dy / dx);
}

float AscendingLookup::Interp(float XV) {
  if (!(XV > X_[0])) return Y_[0];
  if (XV >= X_[N_ - 1]) return Y_[N_ - 1];
  return Interior(XV);
}

float AscendingLookup::Interb(float XV) {
  // Both end points and a NaN give 1 too.
  if (!(XV > X_[0]) || XV >= X_[N_ - 1]) return 1.0f;
  return Interior(XV);
}

}  // namespace rvtmatch
