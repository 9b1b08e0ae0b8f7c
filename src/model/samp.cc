#include "model/samp.h"

#include <complex>

#include "common/mathfns.h"

namespace rvtmatch {

void SAMP(const SMDATA& sm, float& AMP) {
  const float H = sm.SOILTHICK;
  const float z = sm.SOILDEPTH;
  const float alpha = sm.IMPRATIO;
  const std::complex<float> kH(sm.WNR * H, sm.WNI * H);
  const std::complex<float> kz(sm.WNR * z, sm.WNI * z);

  const std::complex<float> cos_kz = std::cos(kz);
  const std::complex<float> cos_kH = std::cos(kH);
  const std::complex<float> sin_kH = std::sin(kH);

  // D = cos(kH) - i alpha sin(kH); the rock impedance enters as a real ratio
  // because damping lives in the wave number only.
  const float d_re = cos_kH.real() + alpha * sin_kH.imag();
  const float d_im = cos_kH.imag() - alpha * sin_kH.real();

  const float numerator = std::sqrt(cos_kz.real() * cos_kz.real() + cos_kz.imag() * cos_kz.imag());
  const float denominator = std::sqrt(d_re * d_re + d_im * d_im);
  AMP = numerator / denominator;
}

}  // namespace rvtmatch
