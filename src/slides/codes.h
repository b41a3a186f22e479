// Character codes of the slides' texts that have no Unicode form.
#pragma once

#include <string_view>

namespace qz::program::slides {

// User-defined characters (lead byte EBh), loaded from MNT.DAT.
inline constexpr std::string_view kGaijiEBA0 = "\xEB\xA0";  // the system's emblem
inline constexpr std::string_view kGaijiEBAF = "\xEB\xAF";  // the group's name, 1-3
inline constexpr std::string_view kGaijiEBB0 = "\xEB\xB0";
inline constexpr std::string_view kGaijiEBB1 = "\xEB\xB1";
inline constexpr std::string_view kGaijiEBC8 = "\xEB\xC8";  // the demonstration's word
inline constexpr std::string_view kGaijiEBCF = "\xEB\xCF";
inline constexpr std::string_view kGaijiEBD1 = "\xEB\xD1";
inline constexpr std::string_view kGaijiEBD2 = "\xEB\xD2";
inline constexpr std::string_view kGaijiEBD4 = "\xEB\xD4";
// The double-byte minus sign of the demonstration's word (Unicode mappings disagree on it).
inline constexpr std::string_view kMinusSign = "\x81\x7C";
// The machine's half-width bi (JIS 2A77h), inside "ｻｰ…ｽ".
inline constexpr std::string_view kHalfWidthBi = "\x85\xF5";

}  // namespace qz::program::slides
