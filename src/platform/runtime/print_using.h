// Formatted numbers: "#" a digit position, right-justified and blank-padded; "_"
// makes the next format character literal; other characters stand for themselves.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qz::runtime {

// Each run of "#" (with an optional "." and more "#") takes the next number, rounded
// to the positions after its point; a number too wide for its field is printed whole
// after "%". Without a number left for a field the rest of the format is dropped.
std::string FormatUsing(std::string_view format, std::span<const double> numbers);

}  // namespace qz::runtime
