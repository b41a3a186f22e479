// What the page hands the browser front end, as the machine and the host take it: the
// keyboard's DOM key names, and the settings in the page address's query string.
#pragma once

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/common/host_keys.h"
#include "frontends/common/host_options.h"
#include "frontends/common/presenter.h"

namespace qz::platform::web {

// A key by its DOM name (KeyboardEvent.key). A single character is typed text, which
// reaches the program through KeysFromText; the names here are key presses.
inline HostKey HostKeyOf(std::string_view domKey) {
  static constexpr std::array<std::pair<std::string_view, HostKey>, 16> kNames{{
      {"Enter", HostKey::Enter},
      {"Escape", HostKey::Escape},
      {"Backspace", HostKey::Backspace},
      {"Tab", HostKey::Tab},
      {"Delete", HostKey::Delete},
      {"ArrowLeft", HostKey::Left},
      {"ArrowRight", HostKey::Right},
      {"ArrowUp", HostKey::Up},
      {"ArrowDown", HostKey::Down},
      {"PageDown", HostKey::PageDown},
      {"PageUp", HostKey::PageUp},
      {"Home", HostKey::Home},
      {"End", HostKey::End},
      {"F1", HostKey::F1},
      {"F11", HostKey::F11},
      {"F12", HostKey::F12},
  }};
  for (const auto& [name, key] : kNames)
    if (name == domKey) return key;
  return HostKey::Other;
}

// One character: the DOM names every other key with a word ("Shift", "Dead", "F5").
inline bool IsTypedCharacter(std::string_view domKey) {
  if (domKey.empty()) return false;
  return domKey.size() == Utf8Length(static_cast<unsigned char>(domKey[0]));
}

// A key press of the page, as the window's: typed characters as text, named keys as
// key presses. The page's own keys (fullscreen) were taken by the page as they came,
// since a browser grants fullscreen only within the key's event.
inline HostRequest PressDomKey(Presenter& presenter, std::string_view domKey, bool alt, bool repeat,
                               bool fullscreen, double now) {
  if (IsTypedCharacter(domKey)) return presenter.type(domKey, repeat, now);
  return presenter.press(HostKeyOf(domKey), alt, repeat, fullscreen, now);
}

// The settings of the page (?W=5&NECCOLOR=1&date=1991-04-15): W is the program's /W,
// NECCOLOR its environment variable (present with any value); the host's own options
// that make sense in a browser go by their names without the dashes. Parameters of
// other names are the address's business, not ours, and are left alone.
struct PageSettings {
  std::string commandLine;               // "/W 5"
  std::optional<std::string> necColour;  // NECCOLOR's value when present
  HostOptions host;
  std::vector<std::string> warnings;  // malformed parameters, each left out
};

inline constexpr std::array<std::string_view, 9> kPageOptions = {
    "date", "time", "volume", "mute", "aspect", "smooth", "clicker", "no-mouse", "locked"};

// %XX and '+' as in form-encoded queries; a malformed escape stays as it is.
inline std::string DecodeQueryPart(std::string_view part) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < part.size() && hex(part[i + 1]) >= 0 && hex(part[i + 2]) >= 0) {
      out += static_cast<char>(hex(part[i + 1]) * 16 + hex(part[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

inline PageSettings ReadPageQuery(std::string_view query) {
  PageSettings settings;
  if (query.starts_with('?')) query.remove_prefix(1);
  std::vector<std::string> hostArgs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    const std::string name = DecodeQueryPart(item.substr(0, eq));
    const bool hasValue = eq != std::string_view::npos;
    const std::string value = hasValue ? DecodeQueryPart(item.substr(eq + 1)) : std::string{};
    if (name == "W" || name == "w") {
      if (!settings.commandLine.empty()) settings.commandLine += ' ';
      settings.commandLine += "/W";
      if (!value.empty()) settings.commandLine += " " + value;
      continue;
    }
    if (name == "NECCOLOR") {
      settings.necColour = value;
      continue;
    }
    bool known = false;
    for (const std::string_view option : kPageOptions) known = known || option == name;
    if (!known) continue;
    std::string arg = "--" + name;
    // A switch (an option that takes no value) is on when named bare or with any
    // value but 0: ?mute, ?mute=1.
    bool isSwitch = true;
    try {
      const std::string_view bare[] = {arg};
      ParseHostOptions(bare);
    } catch (const OptionError&) {
      isSwitch = false;
    }
    if (isSwitch) {
      if (value == "0") continue;
    } else {
      arg += "=" + value;
    }
    try {
      const std::string_view one[] = {arg};
      ParseHostOptions(one);
      hostArgs.push_back(std::move(arg));
    } catch (const OptionError& e) {
      settings.warnings.push_back(std::string(item) + ": " + e.what() + "; left out");
    }
  }
  std::vector<std::string_view> views(hostArgs.begin(), hostArgs.end());
  settings.host = ParseHostOptions(views);
  return settings;
}

}  // namespace qz::platform::web
