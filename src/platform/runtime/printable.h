// Values from outside (paths, option values, script lines) echoed in a message to the
// terminal: escaped so that they cannot act on it, and cut so that one value cannot
// flood it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz::runtime {

inline constexpr std::size_t kPrintableCharacters = 200;

// Control characters (C0, DEL, C1), a NUL among them, and bytes that are not UTF-8
// as \xNN; other characters as they are. Beyond `limit` characters (an escape counts
// as one) the rest is left out and "..." ends the text.
std::string Printable(std::string_view text, std::size_t limit = kPrintableCharacters);

}  // namespace qz::runtime
