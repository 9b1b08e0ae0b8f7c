// Pieces shared by the two readers. Internal to textio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/lines.h"

namespace rvtmatch {

// The text of a value for a message: cut when very long.
std::string ShownValue(std::string_view text);

// Reads a number text into a real or an integer target, or fails through
// `in` with "unreadable number '...'", "number '...' out of range",
// "unreadable integer '...'" or "integer '...' out of range". shown is the
// text the message quotes.
void StoreReal(const LineReader& in, std::string_view text, int32_t implied_decimals,
               std::string_view shown, std::string_view context, float& target,
               std::string& scratch);
void StoreInteger(const LineReader& in, std::string_view text, std::string_view shown,
                  std::string_view context, int32_t& target);

}  // namespace rvtmatch
