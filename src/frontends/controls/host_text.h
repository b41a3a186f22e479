// The show's controls' text made fit for the generator's half-width glyphs: ASCII
// only, cut or wrapped to so many columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qz::frontends {

// ASCII for the host's glyphs: the English tables' typographic punctuation as its
// plain forms, anything else outside ASCII as '?'.
std::string PlainAscii(std::string_view utf8);

std::string Clipped(std::string text, std::size_t columns);

// Words to lines of at most `columns`; a word longer than a line is cut.
std::vector<std::string> Wrapped(std::string_view text, std::size_t columns);

}  // namespace qz::frontends
