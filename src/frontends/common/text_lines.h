// Text files of lines, as the host's editors write them (LF or CR LF).
#pragma once

#include <string_view>

namespace qz::frontends {

// The next line of `text` without its line end, taken off the front of `text`.
inline std::string_view TakeLine(std::string_view& text) {
  const auto newline = text.find('\n');
  std::string_view line = text.substr(0, newline);
  text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace qz::frontends
