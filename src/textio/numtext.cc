#include "textio/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace rvtmatch {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}

// Exponents are held below this; any text beyond it over- or underflows a
// float anyway, so saturating keeps the arithmetic safe without changing a
// result.
constexpr int64_t kExponentCap = 1'000'000'000;

// Exponent part after the mantissa, starting at text[i]. False when
// malformed.
bool ParseExponent(std::string_view text, size_t i, int64_t& exponent) {
  if (IsExponentLetter(text[i])) {
    ++i;
  } else if (!IsSign(text[i])) {
    return false;
  }
  bool negative = false;
  if (i < text.size() && IsSign(text[i])) negative = text[i++] == '-';
  const size_t start = i;
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = std::min(value * 10 + (text[i] - '0'), kExponentCap);
  }
  if (i == start || i != text.size()) return false;
  exponent = negative ? -value : value;
  return true;
}

// A number written out plainly: an optional minus, digits with a decimal
// point, and perhaps an E with a short, perhaps signed, exponent. Such a
// text is a decimal number from_chars reads as it stands.
bool IsPlainDecimal(std::string_view text) {
  const size_t n = text.size();
  size_t i = 0;
  if (i < n && text[i] == '-') ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || !point) return false;
  if (i == n) return true;
  if (text[i] != 'E' && text[i] != 'e') return false;
  ++i;
  if (i < n && IsSign(text[i])) ++i;
  const size_t start = i;
  while (i < n && IsDigit(text[i])) ++i;
  return i > start && i - start <= 4 && i == n;
}

}  // namespace

NumberText ParseRealText(std::string_view text, int32_t implied_decimals, float& value,
                         std::string& scratch) {
  if (IsPlainDecimal(text)) {
    // The same correctly rounded float as the general road below; a number
    // beyond the float range takes that road.
    float result = 0.0f;
    const std::from_chars_result r =
        std::from_chars(text.data(), text.data() + text.size(), result);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size() && !std::isinf(result)) {
      value = result;
      return NumberText::kOk;
    }
  }
  size_t i = 0;
  scratch.clear();
  if (i < text.size() && IsSign(text[i])) {
    if (text[i] == '-') scratch += '-';
    ++i;
  }
  int64_t decimals = -1;  // digits after the point; -1: no point written
  size_t digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      scratch += c;
      ++digits;
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (digits == 0) return NumberText::kUnreadable;
  int64_t exponent = 0;
  if (i < text.size() && !ParseExponent(text, i, exponent)) return NumberText::kUnreadable;
  if (decimals < 0) decimals = implied_decimals;
  // The digits as an integer times a power of ten: one correctly rounded
  // conversion, so "0.005", "5" with F10.3 and "5E-3" give the same float.
  scratch += 'e';
  char power[24];
  const std::to_chars_result p = std::to_chars(power, power + sizeof power, exponent - decimals);
  scratch.append(power, p.ptr);
  // from_chars rounds as strtof does; it refuses numbers that overflow or
  // underflow, which strtof turns into infinity or zero, so those take the
  // slower road.
  float result = 0.0f;
  const char* const end = scratch.data() + scratch.size();
  const std::from_chars_result r = std::from_chars(scratch.data(), end, result);
  if (r.ec != std::errc() || r.ptr != end) result = std::strtof(scratch.c_str(), nullptr);
  if (std::isinf(result)) return NumberText::kOutOfRange;
  value = result;
  return NumberText::kOk;
}

NumberText ParseIntegerText(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && IsSign(text[i])) negative = text[i++] == '-';
  if (i == text.size()) return NumberText::kUnreadable;
  // The magnitude saturates just past the most negative integer's.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return NumberText::kUnreadable;
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit + 1);
  }
  if (magnitude > (negative ? kLimit : kLimit - 1)) return NumberText::kOutOfRange;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return NumberText::kOk;
}

}  // namespace rvtmatch
