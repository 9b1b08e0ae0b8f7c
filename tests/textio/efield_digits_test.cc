// The digits of an E field against the C++ library's exact conversion of the
// same value: every digit count a format can ask for, values across the
// whole float range, and values placed on and beside decimal ties.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "textio/format.h"

namespace rvtmatch {
namespace {

// Ew.d of value with room to spare (w = d + 8), built from std::to_chars:
// blanks, sign, "0.", the d digits rounded to nearest with ties to even, "E",
// the exponent's sign and two digits.
std::string Expected(float value, int32_t d) {
  char sci[64];
  const double ax = std::fabs(static_cast<double>(value));
  const std::to_chars_result r =
      std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific, d - 1);
  const std::string printed(sci, r.ptr);
  const size_t e = printed.find('e');
  std::string digits(1, printed[0]);
  if (printed[1] == '.') digits += printed.substr(2, e - 2);
  const int exponent = ax == 0.0 ? 0 : std::stoi(printed.substr(e + 1)) + 1;
  if (ax == 0.0) digits.assign(static_cast<size_t>(d), '0');
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string body = (std::signbit(value) ? "-0." : "0.") + digits + tail;
  return std::string(static_cast<size_t>(d + 8) - body.size(), ' ') + body;
}

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(EFieldDigits, MatchTheExactConversionForRandomFloatsOfEveryMagnitude) {
  std::mt19937 random(1216);
  for (int n = 0; n < 100000; ++n) {
    const float value = FromBits(static_cast<uint32_t>(random()) & 0xff7fffffu);  // no inf, NaN
    if (!std::isfinite(value)) continue;
    for (int32_t d = 1; d <= 10; ++d) {
      ASSERT_EQ(FormatE(value, d + 8, d), Expected(value, d)) << value << " d=" << d;
    }
  }
}

// Sample values as records hold them (|a| from 1e-6 to 1e3), and floats
// that sit exactly on a tie of d digits (k + 1/2 units of the last digit,
// exactly representable) with their neighbours one ulp either side.
TEST(EFieldDigits, MatchTheExactConversionOnAndBesideTies) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> exponent(-6.0, 3.0);
  for (int n = 0; n < 60000; ++n) {
    const float value = static_cast<float>(std::pow(10.0, exponent(random)));
    for (int32_t d : {3, 4, 5, 7}) {
      ASSERT_EQ(FormatE(-value, d + 8, d), Expected(-value, d)) << value << " d=" << d;
    }
  }
  for (int32_t m = 1; m < 2000; ++m) {
    for (float scale : {1.0f, 0.5f, 0.25f, 0.125f, 8.0f, 1024.0f}) {
      const float tie = (static_cast<float>(m) + 0.5f) * scale;
      for (float value : {std::nextafter(tie, 0.0f), tie, std::nextafter(tie, 1e9f)}) {
        for (int32_t d = 1; d <= 6; ++d) {
          ASSERT_EQ(FormatE(value, d + 8, d), Expected(value, d)) << value << " d=" << d;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rvtmatch
