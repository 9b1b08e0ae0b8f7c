// Complex products and quotients written out component by component, so that
// every rounding is the one the synthesis and filter formulas name:
//   product   (ar·br − ai·bi, ar·bi + ai·br)
//   quotient  Smith's range-reduced form, which never squares a component
//             (no overflow for large filter products), branching on
//             |br| < |bi|:
//               ratio = br/bi, div = br·ratio + bi,
//               ((ar·ratio + ai)/div, (ai·ratio − ar)/div)
//             otherwise
//               ratio = bi/br, div = bi·ratio + br,
//               ((ai·ratio + ar)/div, (ai − ar·ratio)/div)
// For a real divisor (bi = 0) the quotient is exactly (ar/br, ai/br), and for
// a purely imaginary one exactly (ai/bi, −ar/bi).
#pragma once

#include <cmath>
#include <complex>

namespace rvtmatch {

template <typename T>
inline std::complex<T> ComplexProduct(std::complex<T> a, std::complex<T> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

template <typename T>
inline std::complex<T> ComplexQuotient(std::complex<T> a, std::complex<T> b) {
  const T ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
  if (std::fabs(br) < std::fabs(bi)) {
    const T ratio = br / bi;
    const T div = br * ratio + bi;
    return {(ar * ratio + ai) / div, (ai * ratio - ar) / div};
  }
  const T ratio = bi / br;
  const T div = bi * ratio + br;
  return {(ai * ratio + ar) / div, (ai - ar * ratio) / div};
}

template <typename T>
inline std::complex<T> ComplexReciprocal(std::complex<T> b) {
  return ComplexQuotient<T>({T(1), T(0)}, b);
}

}  // namespace rvtmatch
