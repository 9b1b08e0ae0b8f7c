#include "textio/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace rvtmatch {
namespace {

// Plain decimal texts, as seed files and decks hold them, read to the same
// float as the C library's strtof of the same text: every digit count,
// exponents across the whole float range (subnormals and the edges of
// overflow included) and both signs.
TEST(RealText, PlainDecimalsReadAsTheCLibraryReadsThem) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<int> digit(0, 9), count(1, 12), exponent(-50, 40), coin(0, 1);
  std::string scratch;
  for (int n = 0; n < 200000; ++n) {
    std::string text = coin(random) != 0 ? "-" : "";
    const int before = count(random) - 1;
    const int after = count(random) - 1;
    for (int k = 0; k < before; ++k) text += static_cast<char>('0' + digit(random));
    text += '.';
    for (int k = 0; k < after; ++k) text += static_cast<char>('0' + digit(random));
    if (before + after == 0) text += '5';
    if (coin(random) != 0) {
      text += coin(random) != 0 ? 'E' : 'e';
      const int e = exponent(random);
      if (e >= 0 && coin(random) != 0) text += '+';
      text += std::to_string(e);
    }
    const float expected = std::strtof(text.c_str(), nullptr);
    float value = 12345.0f;
    const NumberText got = ParseRealText(text, 0, value, scratch);
    if (std::isinf(expected)) {
      ASSERT_EQ(got, NumberText::kOutOfRange) << text;
    } else {
      ASSERT_EQ(got, NumberText::kOk) << text;
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
          << text << ": " << value << " vs " << expected;
    }
  }
}

// Ties between two floats, the smallest subnormal and the largest float,
// written plainly, against the values they must give.
TEST(RealText, EdgesOfTheFloatRange) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"16777217.0", 16777216.0f},                   // tie, rounds to even
      {"16777219.0", 16777220.0f},                   // tie, rounds to even
      {"0.1401298464324817E-44", 1.401298464e-45f},  // smallest subnormal
      {"0.71E-45", 1.401298464e-45f},                // just above half of it
      {"0.70E-45", 0.0f},                            // just below half of it
      {"0.3402823466E+39", 3.402823466e38f},         // largest float
      {"-0.0", -0.0f},
  };
  std::string scratch;
  for (const auto& c : cases) {
    float value = 1.0f;
    ASSERT_EQ(ParseRealText(c.text, 0, value, scratch), NumberText::kOk) << c.text;
    EXPECT_EQ(std::memcmp(&value, &c.value, sizeof value), 0) << c.text << ": " << value;
  }
  float value = 1.0f;
  EXPECT_EQ(ParseRealText("0.35E+39", 0, value, scratch), NumberText::kOutOfRange);
  EXPECT_EQ(ParseRealText("0.1E-50", 0, value, scratch), NumberText::kOk);
  EXPECT_EQ(value, 0.0f);
}

}  // namespace
}  // namespace rvtmatch
