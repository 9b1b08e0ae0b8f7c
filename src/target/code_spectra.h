// Design response spectra of building codes, from their parameters, in
// double precision, periods in s and spectral accelerations in g.
//
// ASCE 7-22, 11.4.5.2 (the two-period design spectrum), SA(T):
//   T < T0:        SDS·(0.4 + 0.6·T/T0)          T0 = 0.2·SD1/SDS
//   T0 ≤ T ≤ TS:   SDS                           TS = SD1/SDS
//   TS < T ≤ TL:   SD1/T
//   T > TL:        SD1·TL/T²
// EN 1998-1, 3.2.2.2 (the horizontal elastic spectrum), Se(T):
//   0 ≤ T ≤ TB:    ag·S·(1 + T/TB·(2.5·η − 1))
//   TB ≤ T ≤ TC:   ag·S·η·2.5
//   TC ≤ T ≤ TD:   ag·S·η·2.5·TC/T
//   TD ≤ T:        ag·S·η·2.5·TC·TD/T²
// with the recommended S, TB, TC and TD of tables 3.2 (type 1) and 3.3
// (type 2) for ground types A to E, and η = sqrt(10/(5 + ξ)) ≥ 0.55, ξ the
// viscous damping in percent (3.2.2.2 (3)). The code gives the last branch
// up to 4 s; it is continued beyond, where a design spectrum from these
// parameters has no other definition.
//
// Not checked here: positive parameters (ParseTargetChoice refuses others).
#pragma once

namespace rvtmatch {

struct Asce722Parameters {
  double SDS = 0.0;  // g
  double SD1 = 0.0;  // g·s
  double TL = 0.0;   // s
};

struct Ec8Parameters {
  double ag = 0.0;    // design ground acceleration on type A ground, g
  char ground = 'A';  // ground type, 'A' to 'E'
  int type = 1;       // spectrum type 1 or 2
};

struct Ec8Shape {
  double S, TB, TC, TD;  // soil factor; corner periods, s
};

double Asce722SA(const Asce722Parameters& p, double T);

// The recommended shape of ground type 'A'..'E' and spectrum type 1 or 2;
// false for any other.
bool Ec8RecommendedShape(char ground, int type, Ec8Shape& shape);

// η of a damping in percent of critical.
double Ec8Eta(double damping_percent);

// Se(T) for a shape from Ec8RecommendedShape and η from Ec8Eta.
double Ec8SA(double ag, const Ec8Shape& shape, double eta, double T);

}  // namespace rvtmatch
