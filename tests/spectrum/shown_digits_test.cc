// The digits of the spectrum's table and messages: nine significant digits
// exactly as the C library's printf("%.9g") writes them, which the tables
// users already hold were written with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "spectrum/spectrum_peaks.h"

namespace rvtmatch::testing {
namespace {

std::string Printf9g(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

double FromBits(uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(ShownDigits, ValuesAtTheEdgesOfTheFormatAreWrittenAsPrintfWritesThem) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double cases[] = {0.0, -0.0, 1.0, -1.0, 100.0, 0.01, 0.0102337, 97.7163685,
                          // Where %g turns from fixed to exponent form (exponent -5 and 9).
                          1e-4, 9.99999999e-5, 0.000123456789, 1e-5, 123456789.0, 999999999.4,
                          999999999.5, 1e9,
                          // Halfway cases of the ninth digit, which round to even in binary.
                          1.0000000005, 1.00000000050000001, 2.5e-10, 0.125, 1.5e300,
                          // Subnormals, the extremes and the special values.
                          5e-324, -4.9406564584124654e-324, 2.2250738585072014e-308,
                          1.7976931348623157e308, kInf, -kInf, std::nan(""), -std::nan("")};
  for (const double value : cases) {
    EXPECT_EQ(ShownInMessage(value), Printf9g(value)) << "bits of " << Printf9g(value);
  }
}

TEST(ShownDigits, RandomDoublesAreWrittenAsPrintfWritesThem) {
  std::mt19937_64 gen(20270102u);
  constexpr int kDraws = 200000;
  std::string appended;
  // Half of the draws any bit pattern, half in the table's own range.
  std::uniform_real_distribution<double> decades(-8.0, 4.0);
  for (int i = 0; i < kDraws; ++i) {
    const double value = i % 2 == 0 ? FromBits(gen()) : std::pow(10.0, decades(gen));
    ASSERT_EQ(ShownInMessage(value), Printf9g(value));
    appended.clear();
    AppendShown(appended, value);
    ASSERT_EQ(appended, Printf9g(value));
  }
}

TEST(ShownDigits, AppendingKeepsWhatTheStringHeld) {
  std::string row = "damping_percent,";
  AppendShown(row, 5.0);
  row += ',';
  AppendShown(row, 0.575249521234);
  EXPECT_EQ(row, "damping_percent,5,0.575249521");
}

}  // namespace
}  // namespace rvtmatch::testing
