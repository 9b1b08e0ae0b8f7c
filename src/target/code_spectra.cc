#include "target/code_spectra.h"

#include <algorithm>
#include <cmath>

#include "common/mathfns.h"

namespace rvtmatch {

double Asce722SA(const Asce722Parameters& p, double T) {
  const double TS = p.SD1 / p.SDS;
  const double T0 = 0.2 * TS;
  if (T < T0) return p.SDS * (0.4 + 0.6 * T / T0);
  if (T <= TS) return p.SDS;
  if (T <= p.TL) return p.SD1 / T;
  return p.SD1 * p.TL / (T * T);
}

bool Ec8RecommendedShape(char ground, int type, Ec8Shape& shape) {
  // Tables 3.2 and 3.3: S, TB, TC, TD for ground types A to E.
  static constexpr Ec8Shape kType1[] = {{1.0, 0.15, 0.4, 2.0},
                                        {1.2, 0.15, 0.5, 2.0},
                                        {1.15, 0.20, 0.6, 2.0},
                                        {1.35, 0.20, 0.8, 2.0},
                                        {1.4, 0.15, 0.5, 2.0}};
  static constexpr Ec8Shape kType2[] = {{1.0, 0.05, 0.25, 1.2},
                                        {1.35, 0.05, 0.25, 1.2},
                                        {1.5, 0.10, 0.25, 1.2},
                                        {1.8, 0.10, 0.30, 1.2},
                                        {1.6, 0.05, 0.25, 1.2}};
  if (ground < 'A' || ground > 'E' || (type != 1 && type != 2)) return false;
  shape = (type == 1 ? kType1 : kType2)[ground - 'A'];
  return true;
}

double Ec8Eta(double damping_percent) {
  return std::max(std::sqrt(10.0 / (5.0 + damping_percent)), 0.55);
}

double Ec8SA(double ag, const Ec8Shape& s, double eta, double T) {
  if (T <= s.TB) return ag * s.S * (1.0 + T / s.TB * (2.5 * eta - 1.0));
  if (T <= s.TC) return ag * s.S * eta * 2.5;
  if (T <= s.TD) return ag * s.S * eta * 2.5 * s.TC / T;
  return ag * s.S * eta * 2.5 * s.TC * s.TD / (T * T);
}

}  // namespace rvtmatch
