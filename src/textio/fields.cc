// Number and text fields. Rounding follows the C library's correctly rounded
// decimal conversion of the value widened to double: the exact binary value
// of the single-precision number is rounded, ties to even, which is how the
// reference output was laid out. The layout around the digits (sign,
// optional leading zero, exponent letter, asterisks) is done here.
#include "textio/fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error.h"
#include "textio/format.h"

namespace rvtmatch {
namespace {

void AppendStars(std::string& out, int32_t w) { out.append(static_cast<size_t>(w), '*'); }

// Right-aligns pieces whose total length is at most w.
void AppendRight(std::string& out, int32_t w, std::string_view a, std::string_view b) {
  const auto used = static_cast<int32_t>(a.size() + b.size());
  out.append(static_cast<size_t>(w - used), ' ');
  out.append(a);
  out.append(b);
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

}  // namespace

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
  const double x = value;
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
  const double x = value;
  if (AppendNonFinite(out, x, w)) return;
  if (d + 5 > w) {  // ".d...dE+xx" does not fit
    AppendStars(out, w);
    return;
  }
  std::string body = "0.";
  int32_t exponent = 0;
  if (x == 0) {
    body.append(static_cast<size_t>(d), '0');
  } else {
    // "D.DDDe+XX": d significant digits; 0.DDDD needs the exponent plus one.
    const Printed printed(std::chars_format::scientific, d - 1, std::fabs(x));
    const std::string_view sci = printed.view();
    const size_t e = sci.find('e');
    for (size_t k = 0; k < e; ++k) {
      if (sci[k] != '.') body += sci[k];
    }
    // The exponent after 'e' has its sign; from_chars takes '-' but not '+'.
    const size_t digits = sci[e + 1] == '+' ? e + 2 : e + 1;
    std::from_chars(sci.data() + digits, sci.data() + sci.size(), exponent);
    exponent += 1;
  }
  // A single-precision value never needs more than two exponent digits
  // (0.1E+39 to 0.1E-44); the three-digit form only completes the rule.
  const int32_t magnitude = std::abs(exponent);
  if (magnitude > 999) {
    AppendStars(out, w);
    return;
  }
  // Three exponent digits take the place of the letter E.
  if (magnitude <= 99) body += 'E';
  body += exponent < 0 ? '-' : '+';
  if (magnitude > 99) body += static_cast<char>('0' + magnitude / 100);
  body += static_cast<char>('0' + magnitude / 10 % 10);
  body += static_cast<char>('0' + magnitude % 10);
  AppendSigned(out, w, std::signbit(x), true, body);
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

}  // namespace rvtmatch
