// Reading numbers out of texts the way the program always has: settings
// values, the record number the user types, printer column widths.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace settings {

// The number written at the start of `text`.
//
// Leading spaces, tabs and line feeds are skipped. Then an optional sign, the
// digits, an optional '.' with more digits and an optional exponent ('E' or
// 'D' in either case, an optional sign and at least one digit: "1E3" and
// "1D3" are 1000, as the old BASIC reading took them). Reading stops at the
// first character that cannot continue the number, so "7abc" is 7 and "1E"
// is 1. A text that does not start with a number reads as 0.
//
// The decimal point is always '.', whatever the process locale says. A value
// beyond the range of a double reads as an infinity of its sign; one too
// small to hold reads as 0.
double ReadNumber(std::string_view text);

// Nearest whole number, a half going to the even neighbour: 2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2. Independent of the floating-point rounding mode.
// NaN gives 0; values beyond the range of long long (infinities included)
// give the nearest end of that range.
long long RoundHalfEven(double value);

// The rounded value when it fits in a 16-bit signed integer
// (-32768..32767), otherwise nothing. The program's whole-number settings
// and entries were 16-bit integers; a number too large for one is an error
// the caller reports or ignores.
std::optional<int16_t> RoundToInt16(double value);

// ReadNumber followed by RoundToInt16.
std::optional<int16_t> ReadInt16(std::string_view text);

}  // namespace settings
