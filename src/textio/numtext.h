// Number texts of the readers: the digits of a field or a free-format value
// turned into a single-precision real or a 32-bit integer. Internal to textio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rvtmatch {

enum class NumberText { kOk, kUnreadable, kOutOfRange };

// A real number text without blanks: optional sign, digits with at most one
// decimal point, optional exponent (a letter E, D or Q with an optional sign,
// or a bare sign: "1.5+3"). Without a decimal point the point is implied
// implied_decimals digits from the right of the mantissa ("125" with 3 gives
// 0.125). Correctly rounded to float; overflow to infinity is out of range,
// underflow gives the nearest float. scratch is work space.
NumberText ParseRealText(std::string_view text, int32_t implied_decimals, float& value,
                         std::string& scratch);

// An integer text without blanks: optional sign and at least one digit.
NumberText ParseIntegerText(std::string_view text, int32_t& value);

}  // namespace rvtmatch
