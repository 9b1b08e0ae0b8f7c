// The digits of an E field against the C++ library's exact conversion of the
// same value: every digit count a format can ask for, values across the
// whole float range, and values placed on and beside decimal ties.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/error.h"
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

// The line writer of the time-history files against the general write
// statement of the same format: every layout detail (remainder line, empty
// record, signs, zeros, non-finite values, ties, too-narrow fields) must give
// the same text.
std::vector<float> MixedValues(uint32_t seed, size_t n) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> exponent(-9.0, 4.0);
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> specials = {0.0f,   -0.0f,       inf,      -inf,    std::nanf(""),
                                       1e-45f, -3.4e38f,    0.5f,     -0.125f, 99999.5f,
                                       1.0f,   9.99995e-3f, -1.25e-5f};
  std::vector<float> v;
  for (size_t i = 0; i < n; ++i) {
    if (i % 7 == 3) {
      v.push_back(specials[(i / 7) % specials.size()]);
    } else {
      const float x = static_cast<float>(std::pow(10.0, exponent(random)));
      v.push_back(random() % 2 == 0 ? x : -x);
    }
  }
  return v;
}

std::string ByStatement(const std::vector<float>& values, int32_t per_line, int32_t w, int32_t d) {
  const Format format = Format::Parse("(" + std::to_string(per_line) + "E" + std::to_string(w) +
                                      "." + std::to_string(d) + ")");
  const std::vector<Value> items(values.begin(), values.end());
  return WriteStatement(format, items);
}

TEST(EFieldLines, GiveTheTextOfTheRepeatedEStatement) {
  struct Layout {
    int32_t per_line, w, d;
  };
  // E12.5 six a line is the history files' layout; the others cover room for
  // the sign or not, no room at all, more digits than the quick road takes.
  const Layout layouts[] = {{6, 12, 5}, {5, 15, 7},  {1, 11, 5}, {4, 10, 4},
                            {3, 7, 3},  {2, 20, 10}, {6, 12, 1}};
  for (const Layout& l : layouts) {
    for (size_t n :
         {size_t{0}, size_t{1}, size_t{5}, size_t{6}, size_t{7}, size_t{13}, size_t{2000}}) {
      const std::vector<float> values = MixedValues(static_cast<uint32_t>(n * 31 + l.w), n);
      std::string got = "head\n";
      AppendEFieldLines(got, values, l.per_line, l.w, l.d);
      EXPECT_EQ(got, "head\n" + ByStatement(values, l.per_line, l.w, l.d))
          << l.per_line << "E" << l.w << "." << l.d << ", " << n << " values";
    }
  }
}

TEST(EFieldLines, RejectAFieldOrCountNoStatementCouldHave) {
  std::string out;
  const std::vector<float> values = {1.0f};
  EXPECT_THROW(AppendEFieldLines(out, values, 6, 12, 0), Failure);
  EXPECT_THROW(AppendEFieldLines(out, values, 0, 12, 5), Failure);
}

}  // namespace
}  // namespace rvtmatch
