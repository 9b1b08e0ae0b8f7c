/*
 * Runs a number text through the parsers of numtext and turns a refusal into a failure that quotes
 * the value as it stood in the input.
 */
#include "textio/read_text.h"

#include <string>

#include "textio/numtext.h"

namespace rvtmatch {

std::string ShownValue(std::string_view text) {
  // A text of 40 characters is shown whole; one of 41 loses its last and gets the dots.
  constexpr size_t kShownLength = 40;
  std::string shown(1, '\'');
  shown.append(text.substr(0, kShownLength));
  if (text.size() > kShownLength) shown.append("...");
  shown.push_back('\'');
  return shown;
}

void StoreReal(const LineReader& in, std::string_view text, int32_t implied_decimals,
               std::string_view shown, std::string_view context, float& target,
               std::string& scratch) {
  // target is written only on kOk, so a refused text leaves it unchanged.
  switch (ParseRealText(text, implied_decimals, target, scratch)) {
    case NumberText::kOk:
      return;
    case NumberText::kUnreadable:
      in.Fail("unreadable number " + ShownValue(shown), context);
    case NumberText::kOutOfRange:
      in.Fail("number " + ShownValue(shown) + " out of range", context);
  }
}

void StoreInteger(const LineReader& in, std::string_view text, std::string_view shown,
                  std::string_view context, int32_t& target) {
  // -2147483648 still fits; 2147483648 is out of range.
  switch (ParseIntegerText(text, target)) {
    case NumberText::kOk:
      return;
    case NumberText::kUnreadable:
      in.Fail("unreadable integer " + ShownValue(shown), context);
    case NumberText::kOutOfRange:
      in.Fail("integer " + ShownValue(shown) + " out of range", context);
  }
}

}  // namespace rvtmatch
