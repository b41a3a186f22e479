// Numbers from text and their rounding, as the language run-time does them.
#pragma once

#include <cstdint>
#include <string_view>

namespace qz::runtime {

// Blanks, tabs and line feeds are skipped wherever they stand; "&H" (either case)
// reads hexadecimal digits; otherwise an optional sign, digits, a decimal point and
// an exponent (E or D, optional sign, digits). The number ends at the first character
// that cannot continue it; no digits give 0.
double NumberFromText(std::string_view text);

// Hexadecimal digits (either case) up to the first other character; none give 0.
// No blanks are skipped: the font file's fields are read this way.
double HexFromText(std::string_view text);

// To the nearest integer, exact halves to the even one. Outside the type's range:
// run-time error 6, raised as arising in `where`.
std::int16_t NearestInt16(double value, std::string_view where = "CINT");
std::int32_t NearestInt32(double value, std::string_view where = "CLNG");

}  // namespace qz::runtime
