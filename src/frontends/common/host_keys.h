// The host's keyboard as the program and the window see it. Printable characters
// arrive as typed text; the keys here come as key presses, and some of them belong to
// the window and never reach the program.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/sjis.h"

namespace qz::platform {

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

enum class WindowAction { None, ProgramKey, ToggleFullscreen, LeaveFullscreen, Screenshot };

struct KeyOutcome {
  WindowAction action = WindowAction::None;
  std::string key;  // for ProgramKey: as the key poll returns it
  bool operator==(const KeyOutcome&) const = default;
};

struct KeyState {
  bool alt = false;
  bool repeat = false;  // held down: the keyboard's own repetition
  bool fullscreen = false;
  bool clicker = false;  // presentation remotes: PageDown and Right stand for space
};

inline KeyOutcome InterpretKey(HostKey key, const KeyState& s) {
  const auto program = [](std::string k) {
    return KeyOutcome{WindowAction::ProgramKey, std::move(k)};
  };
  // The window's own keys act once per press, however long they are held; so do a
  // remote's buttons, which would otherwise skip slides when held a moment too long.
  const auto once = [&](WindowAction a) { return s.repeat ? KeyOutcome{} : KeyOutcome{a, {}}; };
  switch (key) {
    case HostKey::Enter:
      return s.alt ? once(WindowAction::ToggleFullscreen) : program("\r");
    case HostKey::F11:
      return once(WindowAction::ToggleFullscreen);
    case HostKey::F12:
      return once(WindowAction::Screenshot);
    case HostKey::Escape:
      return s.fullscreen ? once(WindowAction::LeaveFullscreen) : program("\x1b");
    case HostKey::PageDown:
      if (s.clicker) return s.repeat ? KeyOutcome{} : program(" ");
      return {};
    case HostKey::Right:
      if (s.clicker) return s.repeat ? KeyOutcome{} : program(" ");
      return program("\x1c");
    case HostKey::Left:
      return program("\x1d");
    case HostKey::Up:
      return program("\x1e");
    case HostKey::Down:
      return program("\x1f");
    case HostKey::Backspace:
      return program("\x08");
    case HostKey::Tab:
      return program("\t");
    case HostKey::Delete:
      return program("\x7f");
    case HostKey::PageUp:
    case HostKey::Home:
    case HostKey::End:
    case HostKey::F1:
    case HostKey::Other:
      break;
  }
  return {};
}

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

}  // namespace qz::platform
