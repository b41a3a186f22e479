// The presenter's keys, shared by the window and the page: what a key press or a typed
// character does in the state the host is in. The program's own keys (space, Y, N and
// the rest of typed text) reach it as before; the keys here are the host's and never do.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/host_keys.h"
#include "frontends/sources/navigation.h"

namespace qz::platform {

// What the host shows over the picture.
enum class PresenterMode { Show, Blank, Help, Overview };

struct PresenterState {
  bool locked = false;  // --locked: only the program's keys and clicks
  bool fullscreen = false;
  PresenterMode mode = PresenterMode::Show;
  std::string digits;  // a step number being typed
  // The overview: its steps, columns and the one chosen (0-based).
  int overviewCount = 0;
  int overviewColumns = 1;
  int selected = 0;
  bool operator==(const PresenterState&) const = default;
};

enum class PresenterAction {
  None,
  ProgramKeys,  // keys for the program's key buffer
  Navigate,
  ToggleFullscreen,
  LeaveFullscreen,
  Screenshot,
  TogglePause,
  SwapDisplays,  // the presentation and the presenter's view, each to the other's display
  OpenOverview,  // the host fills in the overview and sets the mode
  Redraw,        // only what the host draws changed
};

struct PresenterOutcome {
  PresenterAction action = PresenterAction::None;
  std::vector<std::string> keys;
  NavigationRequest request{Move::Forward, 0};
  bool operator==(const PresenterOutcome& o) const {
    return action == o.action && keys == o.keys && request.move == o.request.move &&
           request.step == o.request.step;
  }
};

// A step number has at most this many digits; more start it again.
inline constexpr std::size_t kMaxStepDigits = 3;

namespace presenter_detail {

inline PresenterOutcome Program(std::vector<std::string> keys) {
  if (keys.empty()) return {};
  return {PresenterAction::ProgramKeys, std::move(keys), {}};
}
inline PresenterOutcome Go(Move move, int step = 0) {
  return {PresenterAction::Navigate, {}, {move, step}};
}
inline PresenterOutcome Do(PresenterAction action) { return {action, {}, {}}; }

// Overview: the arrows move the choice, Enter takes it, Esc, Tab and O close.
inline PresenterOutcome OverviewKey(HostKey key, PresenterState& s) {
  const int last = std::max(s.overviewCount - 1, 0);
  int to = s.selected;
  switch (key) {
    case HostKey::Left:
    case HostKey::PageUp:
    case HostKey::Backspace:
      to = s.selected - 1;
      break;
    case HostKey::Right:
    case HostKey::PageDown:
      to = s.selected + 1;
      break;
    case HostKey::Up:
      to = s.selected - s.overviewColumns;
      break;
    case HostKey::Down:
      to = s.selected + s.overviewColumns;
      break;
    case HostKey::Home:
      to = 0;
      break;
    case HostKey::End:
      to = last;
      break;
    case HostKey::Enter:
      s.mode = PresenterMode::Show;
      return Go(Move::ToStep, s.selected + 1);
    case HostKey::Escape:
    case HostKey::Tab:
      s.mode = PresenterMode::Show;
      return Do(PresenterAction::Redraw);
    default:
      return {};
  }
  s.selected = std::clamp(to, 0, last);
  return Do(PresenterAction::Redraw);
}

}  // namespace presenter_detail

// A key press. Held keys act once: the keyboard's repeat does nothing at all.
inline PresenterOutcome PressKey(HostKey key, bool alt, bool repeat, PresenterState& s) {
  using namespace presenter_detail;
  if (repeat || key == HostKey::Other) return {};
  if (s.locked) return key == HostKey::Enter && !alt ? Program({"\r"}) : PresenterOutcome{};
  if (key == HostKey::F11 || (key == HostKey::Enter && alt))
    return Do(PresenterAction::ToggleFullscreen);
  if (key == HostKey::F12) return Do(PresenterAction::Screenshot);
  switch (s.mode) {
    case PresenterMode::Help:
      s.mode = PresenterMode::Show;
      return Do(PresenterAction::Redraw);
    case PresenterMode::Overview:
      return OverviewKey(key, s);
    case PresenterMode::Blank:
      // Any key ends the blank; the others do what they do besides.
      s.mode = PresenterMode::Show;
      break;
    case PresenterMode::Show:
      break;
  }
  const bool typing = !s.digits.empty();
  switch (key) {
    case HostKey::Enter:
      if (typing) {
        const int step = std::stoi(s.digits);
        s.digits.clear();
        return step > 0 ? Go(Move::ToStep, step) : Do(PresenterAction::Redraw);
      }
      return Program({"\r"});
    case HostKey::Escape:
      if (typing) {
        s.digits.clear();
        return Do(PresenterAction::Redraw);
      }
      if (s.fullscreen) return Do(PresenterAction::LeaveFullscreen);
      return Program({"\x1b"});
    case HostKey::Backspace:
      if (typing) {
        s.digits.pop_back();
        return Do(PresenterAction::Redraw);
      }
      return Go(Move::Back);
    default:
      break;
  }
  s.digits.clear();
  switch (key) {
    case HostKey::Right:
    case HostKey::Down:
    case HostKey::PageDown:
      return Go(Move::Forward);
    case HostKey::Left:
    case HostKey::Up:
    case HostKey::PageUp:
      return Go(Move::Back);
    case HostKey::Home:
      return Go(Move::First);
    case HostKey::End:
      return Go(Move::Last);
    case HostKey::Tab:
      return Do(PresenterAction::OpenOverview);
    case HostKey::F1:
      s.mode = PresenterMode::Help;
      return Do(PresenterAction::Redraw);
    case HostKey::Delete:
      return Program({"\x7f"});
    default:
      return typing ? Do(PresenterAction::Redraw) : PresenterOutcome{};
  }
}

// Typed text: the host's letters and digits are taken here, the rest goes to the program.
// `repeat`: the text came from a key held down, and goes nowhere.
inline PresenterOutcome TypeText(std::string_view utf8, bool repeat, PresenterState& s) {
  using namespace presenter_detail;
  if (repeat) return {};
  if (s.locked) return Program(KeysFromText(utf8));
  if (utf8.size() != 1) {
    if (s.mode == PresenterMode::Show || s.mode == PresenterMode::Blank) {
      s.mode = PresenterMode::Show;
      return Program(KeysFromText(utf8));
    }
    return {};
  }
  const char c = utf8[0];
  switch (s.mode) {
    case PresenterMode::Help:
      s.mode = PresenterMode::Show;
      return Do(PresenterAction::Redraw);
    case PresenterMode::Overview:
      if (c == 'o' || c == 'O') {
        s.mode = PresenterMode::Show;
        return Do(PresenterAction::Redraw);
      }
      return {};
    case PresenterMode::Blank:
      s.mode = PresenterMode::Show;
      if (c == 'b' || c == 'B' || c == '.') return Do(PresenterAction::Redraw);
      break;
    case PresenterMode::Show:
      break;
  }
  if (c >= '0' && c <= '9') {
    if (s.digits.size() >= kMaxStepDigits) s.digits.clear();
    s.digits += c;
    return Do(PresenterAction::Redraw);
  }
  s.digits.clear();
  switch (c) {
    case 'b':
    case 'B':
    case '.':
      s.mode = PresenterMode::Blank;
      return Do(PresenterAction::Redraw);
    case 'o':
    case 'O':
      return Do(PresenterAction::OpenOverview);
    case 'p':
    case 'P':
      return Do(PresenterAction::TogglePause);
    case 's':
    case 'S':
      return Do(PresenterAction::SwapDisplays);
    case '?':
      s.mode = PresenterMode::Help;
      return Do(PresenterAction::Redraw);
    default:
      return Program(KeysFromText(utf8));
  }
}

}  // namespace qz::platform
