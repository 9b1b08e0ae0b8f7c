// Output fields of the data descriptors, appended to a line under
// construction (the writer's inner loop) and wrapped by FormatI/F/E.
// Internal to textio.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rvtmatch {

// Iw: right-aligned decimal integer; w asterisks when it does not fit.
void AppendI(std::string& out, int32_t value, int32_t w);
// Fw.d: the exact binary value rounded to d decimals (ties to even).
void AppendF(std::string& out, float value, int32_t w, int32_t d);
// Ew.d: 0.ddddE+xx with d mantissa digits, d >= 1 (Failure otherwise).
void AppendE(std::string& out, float value, int32_t w, int32_t d);
// Aw (w > 0): first w characters, or right-aligned; A (w == 0): the text.
void AppendA(std::string& out, std::string_view text, int32_t w);

// How many fields this thread has filled with asterisks so far (a number
// too wide for its field): a writer compares the count before and after a
// statement to learn that a value could not be shown.
uint64_t StarFieldCount();

}  // namespace rvtmatch
