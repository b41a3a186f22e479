// What the page hands the browser front end, as the machine and the host take it: the
// keyboard's DOM key names, and the settings in the page address's query string.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/common/host_keys.h"
#include "frontends/common/host_options.h"
#include "frontends/controls/show_controls.h"
#include "platform/runtime/step.h"

namespace qz::frontends::web {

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
inline ControlAction PressDomKey(ShowControls& controls, std::string_view domKey, bool alt,
                                 bool repeat, bool fullscreen, double now) {
  if (IsTypedCharacter(domKey)) return controls.type(domKey, repeat, now);
  return controls.press(HostKeyOf(domKey), alt, repeat, fullscreen, now);
}

// The settings of the page (?W=5&NECCOLOR=1&date=1991-04-15): W is the program's /W,
// NECCOLOR its environment variable (present with any value); the host's own options
// that make sense in a browser go by their names without the dashes, and step=N opens
// at that step. Those of the window and the command line alone are left out with a
// warning; parameters of other names are the address's business, not ours.
struct PageSettings {
  std::string commandLine;               // "/W 5"
  std::optional<std::string> necColour;  // NECCOLOR's value when present
  HostOptions host;
  int startStep = 0;                  // step=N, 0 when not asked for
  std::vector<std::string> warnings;  // malformed or unsuitable parameters, each left out
};

inline constexpr std::array<std::string_view, 14> kPageOptions = {
    "date",     "time",   "volume",   "mute",   "aspect",   "smooth", "clicker",
    "no-mouse", "locked", "autoplay", "passes", "duration", "notes",  "presenter"};

// The host's options that only a window or a command line can carry out.
inline constexpr std::array<std::string_view, 14> kWindowOnlyOptions = {
    "headless", "scale",  "fullscreen", "shots",   "video",   "display",
    "presenter-display", "script", "dump",    "wav",   "subtitles", "export", "help", "version"};

// A file served beside the page: a relative path, not another server's nor above the
// page's folder.
inline bool IsBesideThePage(std::string_view path) {
  if (path.empty() || path.starts_with('/') || path.find(':') != std::string_view::npos ||
      path.find('\\') != std::string_view::npos)
    return false;
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = path.find('/', at);
    const std::string_view part = path.substr(at, slash == std::string_view::npos ? slash : slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

// A step number of the address, 1-999: "6", "006"; 0 for anything else.
inline int StepNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return 0;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The step the address's fragment names: "#6" or "#step=6"; 0 when none.
inline int StepOfFragment(std::string_view fragment) {
  if (fragment.starts_with('#')) fragment.remove_prefix(1);
  if (fragment.starts_with("step=")) fragment.remove_prefix(5);
  return StepNumber(fragment);
}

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
    if (name == "step") {
      settings.startStep = StepNumber(value);
      if (settings.startStep == 0)
        settings.warnings.push_back(std::string(item) + ": not a step number; left out");
      continue;
    }
    if (std::find(kWindowOnlyOptions.begin(), kWindowOnlyOptions.end(), name) !=
        kWindowOnlyOptions.end()) {
      settings.warnings.push_back(std::string(item) + ": not in a page; left out");
      continue;
    }
    if (std::find(kPageOptions.begin(), kPageOptions.end(), name) == kPageOptions.end()) continue;
    if (name == "notes" && !IsBesideThePage(value)) {
      settings.warnings.push_back(std::string(item) +
                                  ": the notes must be a file beside the page; left out");
      continue;
    }
    std::string arg = "--" + name;
    // A switch (an option that takes no value) is on when named bare or with any
    // value but 0: ?mute, ?mute=1.
    const OptionInfo* option = FindHostOption(name);
    if (option != nullptr && !option->takesValue()) {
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
  if (settings.host.passes && !settings.host.autoplay) {
    settings.warnings.push_back("passes: counts autoplay's passes, and there is no autoplay");
    settings.host.passes.reset();
  }
  return settings;
}


// ---- Taps and clicks on the picture --------------------------------------------------

// A rectangle of graphics pixels, inclusive.
struct HitArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Where the program's prompts take a click on row 25: "Ready" at the pause prompt, "Yes"
// and "N o" at the quit question (as the prompts test the mouse).
inline std::vector<HitArea> PromptHitAreas(std::optional<runtime::StepKind> prompt) {
  if (prompt == runtime::StepKind::Pause) return {{0, 384, 39, 399}};
  if (prompt == runtime::StepKind::Quit) return {{120, 384, 135, 399}, {152, 384, 167, 399}};
  return {};
}

enum class TapMeaning {
  Program,  // the program's click, at (x, y)
  Forward,  // a step forward, as the Right key
  Host,     // the host's overlay takes it (the overview, the key list, the blank)
};

struct Tap {
  TapMeaning meaning = TapMeaning::Program;
  int x = 0, y = 0;
};

// What a tap or a left click at graphics pixel (x, y) means. On a touch screen a hit
// area reaches at least `finger` pixels across and down, around its middle, and a tap
// in that reach goes to the area's middle, so that the program sees it on the area; the
// nearest area takes a tap that two reach. Locked, every tap is the program's.
inline Tap MeaningOfTap(int x, int y, double finger, ControlMode mode, bool locked,
                        std::optional<runtime::StepKind> prompt) {
  if (!locked && mode != ControlMode::Show) return {TapMeaning::Host, x, y};
  const HitArea* nearest = nullptr;
  double nearestDistance = 0;
  const std::vector<HitArea> areas = PromptHitAreas(prompt);
  for (const HitArea& area : areas) {
    const double cx = (area.left + area.right) / 2.0, cy = (area.top + area.bottom) / 2.0;
    const double reachX = std::max(area.right - area.left + 1.0, finger) / 2.0;
    const double reachY = std::max(area.bottom - area.top + 1.0, finger) / 2.0;
    const double dx = std::abs(x + 0.5 - (cx + 0.5)), dy = std::abs(y + 0.5 - (cy + 0.5));
    if (!area.contains(x, y) && (dx > reachX || dy > reachY)) continue;
    const double distance = area.contains(x, y) ? -1 : dx * dx + dy * dy;
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = &area;
      nearestDistance = distance;
    }
  }
  if (nearest != nullptr && !nearest->contains(x, y))
    return {TapMeaning::Program, (nearest->left + nearest->right + 1) / 2,
            (nearest->top + nearest->bottom + 1) / 2};
  if (nearest != nullptr || locked) return {TapMeaning::Program, x, y};
  return {TapMeaning::Forward, x, y};
}

}  // namespace qz::frontends::web
