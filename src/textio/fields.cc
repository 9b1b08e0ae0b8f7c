// Number and text fields. Rounding follows the C library's correctly rounded
// decimal conversion of the value widened to double: the exact binary value
// of the single-precision number is rounded, ties to even, which is how the
// reference output was laid out. The layout around the digits (sign,
// optional leading zero, exponent letter, asterisks) is done here.
#include "textio/fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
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

// printf of one number; a small field prints on the stack, and only the
// rare precision above that goes to the heap.
class Printed {
 public:
  Printed(const char* pattern, int32_t precision, double x) {
    int needed = std::snprintf(small_, sizeof small_, pattern, precision, x);
    const char* text = small_;
    if (needed >= static_cast<int>(sizeof small_)) {
      large_.resize(static_cast<size_t>(needed) + 1);
      needed = std::snprintf(large_.data(), large_.size(), pattern, precision, x);
      text = large_.data();
    }
    view_ = std::string_view(text, static_cast<size_t>(needed));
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
  const Printed printed("%#.*f", d, std::fabs(x));
  const std::string_view body = printed.view();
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
    const Printed printed("%.*e", d - 1, std::fabs(x));
    const std::string_view sci = printed.view();
    const size_t e = sci.find('e');
    for (size_t k = 0; k < e; ++k) {
      if (sci[k] != '.') body += sci[k];
    }
    exponent = std::atoi(sci.data() + e + 1) + 1;
  }
  // A single-precision value never needs more than two exponent digits
  // (0.1E+39 to 0.1E-44); the three-digit form only completes the rule.
  const int32_t magnitude = std::abs(exponent);
  if (magnitude > 999) {
    AppendStars(out, w);
    return;
  }
  char exp_text[8];
  // Three exponent digits take the place of the letter E.
  std::snprintf(exp_text, sizeof exp_text, magnitude <= 99 ? "E%c%02d" : "%c%03d",
                exponent < 0 ? '-' : '+', magnitude);
  body += exp_text;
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
