// Number and text fields. Rounding follows the C library's correctly rounded
// decimal conversion of the value widened to double: the exact binary value
// of the single-precision number is rounded, ties to even, which is how the
// reference output was laid out. The layout around the digits (sign,
// optional leading zero, exponent letter, asterisks) is done here.
#include "textio/fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "textio/format.h"

namespace rvtmatch {
namespace {

// Fields written as asterisks on this thread, for StarFieldCount().
thread_local uint64_t star_fields = 0;

void AppendStars(std::string& out, int32_t w) {
  ++star_fields;
  out.append(static_cast<size_t>(w), '*');
}

// Right-aligns pieces whose total length is at most w: the field grows the
// text once, blanks first, and the pieces are copied into place.
void AppendRight(std::string& out, int32_t w, std::string_view a, std::string_view b) {
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(w), ' ');
  char* end = out.data() + out.size();
  if (!b.empty()) std::memcpy(end - b.size(), b.data(), b.size());
  if (!a.empty()) std::memcpy(end - b.size() - a.size(), a.data(), a.size());
}

// Infinity and not-a-number as the reference runtime writes them.
bool AppendNonFinite(std::string& out, double x, int32_t w) {
  if (std::isnan(x)) {
    if (w < 3)
      AppendStars(out, w);
    else
      AppendRight(out, w, "", "NaN");
    return true;
  }
  if (!std::isinf(x)) return false;
  const std::string_view sign = x < 0 ? "-" : "";
  const auto s = static_cast<int32_t>(sign.size());
  if (w >= 8 + s) {
    AppendRight(out, w, sign, "Infinity");
  } else if (w >= 3 + s) {
    AppendRight(out, w, sign, "Inf");
  } else {
    AppendStars(out, w);
  }
  return true;
}

// One number in the C library's "%.*e" (scientific) or "%#.*f" (fixed)
// form: std::to_chars gives the same correctly rounded digits as printf in
// the C locale, without its overhead. A small field converts on the stack;
// only a precision above that goes to the heap.
class Printed {
 public:
  Printed(std::chars_format form, int32_t precision, double x) {
    std::to_chars_result r = std::to_chars(small_, small_ + sizeof small_, x, form, precision);
    const char* text = small_;
    if (r.ec != std::errc()) {
      large_.resize(static_cast<size_t>(precision) + 400);
      r = std::to_chars(large_.data(), large_.data() + large_.size(), x, form, precision);
      text = large_.data();
    }
    view_ = std::string_view(text, static_cast<size_t>(r.ptr - text));
  }
  std::string_view view() const { return view_; }

 private:
  char small_[128];
  std::vector<char> large_;
  std::string_view view_;
};

// Widths and decimals arrive checked from a parsed format; the single-field
// functions can be called with anything.
void CheckField(char kind, int32_t w, int32_t d) {
  if (w < 1 || d < 0 || (kind == 'E' && d < 1)) {
    std::string name = std::string(1, kind) + std::to_string(w);
    if (kind != 'I') name += "." + std::to_string(d);
    throw Failure("invalid field " + name);
  }
}

// Lays out sign, optional zero and body; the zero goes in only when the
// field has room for it.
void AppendSigned(std::string& out, int32_t w, bool negative, bool zero_optional,
                  std::string_view body) {
  const std::string_view sign = negative ? "-" : "";
  const auto full = static_cast<int32_t>(sign.size() + body.size());
  if (full <= w) {
    AppendRight(out, w, sign, body);
  } else if (zero_optional && full - 1 <= w) {
    std::string shortened(sign);
    shortened.append(body.substr(1));
    AppendRight(out, w, "", shortened);
  } else {
    AppendStars(out, w);
  }
}

// Exact powers of ten in double: 10^0 .. 10^22.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int32_t kLargestExactPower = 22;
constexpr int32_t kFastDigits = 9;

// Powers of ten as the nearest doubles, 10^kGuessLow .. 10^kGuessHigh (the
// decimal exponents of floats and one beyond): only to guess an exponent.
constexpr int32_t kGuessLow = -46;
constexpr int32_t kGuessHigh = 40;
constexpr double kGuessPowers[] = {
    1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34,
    1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21,
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,
    1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,
    1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,
    1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,
    1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40};
static_assert(std::size(kGuessPowers) == kGuessHigh - kGuessLow + 1);

// "00" to "99", two characters each.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ax·10^p by one correctly rounded multiplication or division by an exact
// power of ten; false when 10^|p| is not exact in double.
bool ScaledByPowerOfTen(double ax, int32_t p, double& y) {
  if (p > kLargestExactPower || p < -kLargestExactPower) return false;
  y = p >= 0 ? ax * kPowersOfTen[p] : ax / kPowersOfTen[-p];
  return true;
}

// The quick road for d <= 9 digits. y = ax·10^(d−1−k) carries one rounding
// of the double (at most 10^9·2^-53 ≈ 1.1e-7 absolute), so the digits
// round(y) are the correctly rounded ones unless y lies within that of a tie
// (half-way between two integers), which is left to the exact conversion. A
// y that truncates to the wrong integer rounds to the right one all the same:
// its fraction is then near 0 or 1, far from the half. False when the quick
// road cannot decide.
bool QuickSignificantDigits(double ax, int32_t d, char* digits, int32_t& exponent) {
  if (d > kFastDigits) return false;
  // floor(log10(ax)) is floor(e·log10 2) or one more, e the binary exponent
  // of the double (a normal number: every float, subnormal or not, widens
  // to one); (e·78913) >> 18 is floor(e·log10 2) for |e| < 1700. A
  // comparison with the next power of ten mostly settles which; the loop
  // below decides from y alone all the same.
  uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const auto binary_exponent = static_cast<int32_t>((bits >> 52) & 0x7ff) - 1023;
  int32_t k = (binary_exponent * 78913) >> 18;
  if (k + 1 >= kGuessLow && k + 1 <= kGuessHigh) {
    k += ax >= kGuessPowers[k + 1 - kGuessLow] ? 1 : 0;
  }
  const double low = kPowersOfTen[d - 1];
  const double high = kPowersOfTen[d];
  double y = 0.0;
  for (int32_t tries = 0;; ++tries) {
    if (tries == 3 || !ScaledByPowerOfTen(ax, d - 1 - k, y)) return false;
    if (y < low) {
      --k;
    } else if (y >= high) {
      ++k;
    } else {
      break;
    }
  }
  const double whole = static_cast<double>(static_cast<uint64_t>(y));  // y ≥ 1: its floor
  const double fraction = y - whole;
  constexpr double kNearTie = 1e-6;
  if (std::fabs(fraction - 0.5) < kNearTie) return false;
  auto m = static_cast<uint32_t>(whole) + (fraction > 0.5 ? 1u : 0u);  // below 10^9 + 1
  if (static_cast<double>(m) >= high) {                                // rounded up to 10^d
    m /= 10;
    ++k;
  }
  int32_t j = d;
  for (; j >= 2; j -= 2) {
    const uint32_t pair = m % 100;
    m /= 100;
    std::memcpy(digits + j - 2, kDigitPairs + 2 * pair, 2);
  }
  if (j == 1) digits[0] = static_cast<char>('0' + m);
  exponent = k + 1;
  return true;
}

// The d significant digits of ax (finite, above zero), correctly rounded,
// into digits[0..d−1]; returns the exponent of the form 0.DDD…·10^exponent.
int32_t SignificantDigits(double ax, int32_t d, char* digits) {
  int32_t exponent = 0;
  if (QuickSignificantDigits(ax, d, digits, exponent)) return exponent;
  // "D.DDDe±XX" (or "De±XX" for one digit): d − 1 decimals of scientific form.
  const Printed printed(std::chars_format::scientific, d - 1, ax);
  const std::string_view sci = printed.view();
  digits[0] = sci[0];
  size_t at = 1;
  if (sci[at] == '.') {
    std::memcpy(digits + 1, sci.data() + 2, static_cast<size_t>(d - 1));
    at = 1 + static_cast<size_t>(d);
  }
  // sci[at] is 'e', then the exponent's sign and digits.
  const bool negative = sci[at + 1] == '-';
  for (size_t j = at + 2; j < sci.size(); ++j) exponent = exponent * 10 + (sci[j] - '0');
  return (negative ? -exponent : exponent) + 1;
}

// The exponent part at e, "E+xx", or "+xxx" when it needs three digits
// (they take the place of the letter E); |exponent| <= 999. Returns its end.
char* PutExponent(char* e, int32_t exponent) {
  const int32_t magnitude = std::abs(exponent);
  if (magnitude <= 99) *e++ = 'E';
  *e++ = exponent < 0 ? '-' : '+';
  if (magnitude > 99) *e++ = static_cast<char>('0' + magnitude / 100);
  *e++ = static_cast<char>('0' + magnitude / 10 % 10);
  *e++ = static_cast<char>('0' + magnitude % 10);
  return e;
}

// Ew.d of a finite non-zero value whose quick digits decide, into the w
// characters at field, when w leaves room for a sign, "0.", d digits and
// "E+xx" (the caller checks w >= d + 7 and 1 <= d <= 9): blanks, sign,
// "0." and the digits, exponent. False (field untouched) when the quick
// road cannot decide; AppendE then lays the field out.
bool PutQuickE(float value, int32_t w, int32_t d, char* field) {
  const double x = static_cast<double>(value);
  if (x == 0 || !std::isfinite(x)) return false;
  char digits[kFastDigits];
  int32_t exponent = 0;
  if (!QuickSignificantDigits(std::fabs(x), d, digits, exponent)) return false;
  // A float's decimal exponent lies within -44 .. +39: always two digits.
  const int32_t body = d + 6 + (x < 0 ? 1 : 0);
  std::memset(field, ' ', static_cast<size_t>(w - body));
  char* p = field + (w - body);
  if (x < 0) *p++ = '-';
  *p++ = '0';
  *p++ = '.';
  std::memcpy(p, digits, static_cast<size_t>(d));
  PutExponent(p + d, exponent);
  return true;
}

}  // namespace

void AppendEFieldLines(std::string& out, std::span<const float> values, int32_t per_line, int32_t w,
                       int32_t d) {
  CheckField('E', w, d);
  if (per_line < 1) throw Failure("invalid repeat count " + std::to_string(per_line));
  const bool quick = d <= kFastDigits && w >= d + 7;
  const auto width = static_cast<size_t>(w);
  std::string slow;  // a field the quick road leaves to AppendE
  size_t next = 0;
  do {
    // The line grows the text once: its fields, then the newline.
    const size_t count = std::min(values.size() - next, static_cast<size_t>(per_line));
    const size_t start = out.size();
    out.resize(start + count * width + 1);
    char* field = out.data() + start;
    for (size_t j = 0; j < count; ++j, field += width) {
      const float v = values[next + j];
      if (quick && PutQuickE(v, w, d, field)) continue;
      slow.clear();
      AppendE(slow, v, w, d);
      std::memcpy(field, slow.data(), width);  // every field is w characters
    }
    *field = '\n';
    next += count;
  } while (next < values.size());
}

void AppendI(std::string& out, int32_t value, int32_t w) {
  CheckField('I', w, 0);
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const std::string_view text(digits, static_cast<size_t>(result.ptr - digits));
  if (static_cast<int32_t>(text.size()) > w) {
    AppendStars(out, w);
  } else {
    AppendRight(out, w, "", text);
  }
}

void AppendF(std::string& out, float value, int32_t w, int32_t d) {
  CheckField('F', w, d);
  const double x = static_cast<double>(value);
  if (AppendNonFinite(out, x, w)) return;
  if (d + 1 > w) {  // not even the point and the decimals fit
    AppendStars(out, w);
    return;
  }
  const Printed printed(std::chars_format::fixed, d, std::fabs(x));
  std::string body(printed.view());
  if (d == 0) body += '.';  // the point is always written
  // "0.dddd": the zero may be left out, but not when it is the only digit.
  const bool zero_optional = d > 0 && body.size() > 1 && body[0] == '0' && body[1] == '.';
  AppendSigned(out, w, std::signbit(x), zero_optional, body);
}

void AppendE(std::string& out, float value, int32_t w, int32_t d) {
  CheckField('E', w, d);
  const double x = static_cast<double>(value);
  if (AppendNonFinite(out, x, w)) return;
  if (d + 5 > w) {  // ".d...dE+xx" does not fit
    AppendStars(out, w);
    return;
  }
  // "0." d digits, then the exponent: E and sign and two digits, or sign and
  // three digits.
  const size_t length = 2 + static_cast<size_t>(d) + 4;
  char small[64];
  std::unique_ptr<char[]> large;
  char* body = small;
  if (length > sizeof small) {
    large = std::make_unique<char[]>(length);
    body = large.get();
  }
  body[0] = '0';
  body[1] = '.';
  int32_t exponent = 0;
  if (x == 0) {
    std::memset(body + 2, '0', static_cast<size_t>(d));
  } else {
    exponent = SignificantDigits(std::fabs(x), d, body + 2);
  }
  // A single-precision value never needs more than two exponent digits
  // (0.1E+39 to 0.1E-44); the three-digit form only completes the rule.
  if (std::abs(exponent) > 999) {
    AppendStars(out, w);
    return;
  }
  char* e = PutExponent(body + 2 + d, exponent);
  AppendSigned(out, w, std::signbit(x), true,
               std::string_view(body, static_cast<size_t>(e - body)));
}

void AppendA(std::string& out, std::string_view text, int32_t w) {
  if (w < 0) throw Failure("invalid field A" + std::to_string(w));
  if (w == 0) {
    out.append(text);
  } else if (static_cast<int32_t>(text.size()) >= w) {
    out.append(text.substr(0, static_cast<size_t>(w)));
  } else {
    AppendRight(out, w, "", text);
  }
}

std::string FormatI(int32_t value, int32_t w) {
  std::string out;
  AppendI(out, value, w);
  return out;
}

std::string FormatF(float value, int32_t w, int32_t d) {
  std::string out;
  AppendF(out, value, w, d);
  return out;
}

std::string FormatE(float value, int32_t w, int32_t d) {
  std::string out;
  AppendE(out, value, w, d);
  return out;
}

uint64_t StarFieldCount() { return star_fields; }

}  // namespace rvtmatch
