// The host's keyboard as the program and the window see it. Printable characters
// arrive as typed text; the keys here come as key presses (the key table says which
// are the host's and which the program's).
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/sjis.h"

namespace qz::frontends {

enum class HostKey {
  Other,
  Enter,
  Escape,
  Backspace,
  Tab,
  Delete,
  Left,
  Right,
  Up,
  Down,
  PageDown,
  PageUp,
  Home,
  End,
  F1,
  F11,
  F12
};

// The bytes of a UTF-8 character, from its first byte.
constexpr std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Typed text (UTF-8) as keys: one key per character, ASCII as itself, anything else
// in Shift-JIS (full-width characters from an input method as their two bytes);
// characters that Shift-JIS lacks are dropped.
inline std::vector<std::string> KeysFromText(std::string_view utf8) {
  std::vector<std::string> keys;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = std::min(Utf8Length(lead), utf8.size() - i);
    const std::string_view ch = utf8.substr(i, length);
    i += length;
    if (lead < 0x80) {
      if (lead >= 0x20 && lead < 0x7F) keys.emplace_back(ch);
      continue;
    }
    try {
      std::string sjis = Sjis(ch);
      if (!sjis.empty()) keys.push_back(std::move(sjis));
    } catch (const std::exception&) {
    }
  }
  return keys;
}

}  // namespace qz::frontends
