// The show's keys, shared by the window and the page: what a key press or a typed
// character does in the state the controls are in. The program's own keys (space, Y, N
// and the rest of typed text) reach it as before; the keys here are the host's and never
// do. Which key gives which command is the key table's; what it does here depends on
// the state.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/host_keys.h"
#include "frontends/common/key_table.h"
#include "frontends/sources/navigation.h"

namespace qz::frontends {

// What the host shows over the picture.
enum class ControlMode { Show, Blank, Help, Overview };

struct ControlState {
  bool locked = false;  // --locked: only the program's keys and clicks
  bool fullscreen = false;
  // A presenter's view exists (--presenter), and whether it is open now: while it is,
  // what is for the presenter alone is drawn there, not on the show.
  bool hasView = false;
  bool viewOpen = false;
  ControlMode mode = ControlMode::Show;
  bool whiteBlank = false;  // the blank's colour, while the mode is Blank
  bool frozen = false;      // the show keeps its picture while the view goes on
  bool captions = false;    // the screen's English over the show
  bool spotlight = false;   // the audience's pointer as a spotlight
  std::string digits;       // a step number being typed
  // The overview: its steps, columns and the one chosen (0-based).
  int overviewCount = 0;
  int overviewColumns = 1;
  int selected = 0;
  bool operator==(const ControlState&) const = default;
};

// What a key asks for. The four marked "front end" are the front end's to carry out:
// the controls hand them back, and carry out the rest themselves.
enum class ControlAction {
  None,
  ProgramKeys,  // keys for the program's key buffer
  Navigate,
  ToggleFullscreen,  // front end
  LeaveFullscreen,   // front end
  Screenshot,        // front end
  TogglePause,
  // Front end: the presentation and the presenter's view, each to the other's display.
  SwapDisplays,
  OpenOverview,  // the host fills in the overview and sets the mode
  Redraw,        // only what the host draws changed
  Freeze,        // the state's `frozen` changed: the show's picture is kept or let go
  TimerToggle,   // start, pause or resume the presenter's timer
  TimerReset,
  NotesScroll,   // by `amount` steps of the view's notes, down when positive
  NotesSize,     // larger by `amount` steps, smaller when negative
  OpenView,      // the presenter's view again, after it was closed
};

struct ControlOutcome {
  ControlAction action = ControlAction::None;
  std::vector<std::string> keys;
  NavigationRequest request{Move::Forward, 0};
  int amount = 0;  // of NotesScroll and NotesSize
  bool operator==(const ControlOutcome& o) const {
    return action == o.action && keys == o.keys && request.move == o.request.move &&
           request.step == o.request.step && amount == o.amount;
  }
};

// A step number has at most this many digits; more start it again.
inline constexpr std::size_t kMaxStepDigits = 3;
// The notes grow and shrink by so many steps at most either way.
inline constexpr int kNotesSizeSteps = 6;

namespace control_detail {

inline ControlOutcome Program(std::vector<std::string> keys) {
  if (keys.empty()) return {};
  return {ControlAction::ProgramKeys, std::move(keys), {}};
}
inline ControlOutcome Go(Move move, int step = 0) {
  return {ControlAction::Navigate, {}, {move, step}};
}
inline ControlOutcome Do(ControlAction action) { return {action, {}, {}}; }
inline ControlOutcome EndBlank(ControlState& s) {
  s.mode = ControlMode::Show;
  s.whiteBlank = false;
  return Do(ControlAction::Redraw);
}
inline ControlOutcome By(ControlAction action, int amount) {
  return {action, {}, {}, amount};
}

// The keys of the presenter's view, which act there without touching the show: the
// timer and the notes. Nothing without a view.
inline ControlOutcome ViewKey(char c, const ControlState& s) {
  const std::optional<KeyCommand> command = CommandOfTyped(c);
  if (!s.hasView || !command) return {};
  switch (*command) {
    case KeyCommand::TimerToggle:
      return Do(ControlAction::TimerToggle);
    case KeyCommand::TimerReset:
      return Do(ControlAction::TimerReset);
    case KeyCommand::NotesDown:
      return By(ControlAction::NotesScroll, 1);
    case KeyCommand::NotesUp:
      return By(ControlAction::NotesScroll, -1);
    case KeyCommand::NotesLarger:
      return By(ControlAction::NotesSize, 1);
    case KeyCommand::NotesSmaller:
      return By(ControlAction::NotesSize, -1);
    default:
      return {};
  }
}

// Overview: the arrows move the choice, Enter takes it, Esc, Tab and O close.
inline ControlOutcome OverviewKey(HostKey key, ControlState& s) {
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
      s.mode = ControlMode::Show;
      return Go(Move::ToStep, s.selected + 1);
    case HostKey::Escape:
    case HostKey::Tab:
      s.mode = ControlMode::Show;
      return Do(ControlAction::Redraw);
    default:
      return {};
  }
  s.selected = std::clamp(to, 0, last);
  return Do(ControlAction::Redraw);
}

}  // namespace control_detail

// A key press. Held keys act once: the keyboard's repeat does nothing at all.
inline ControlOutcome PressKey(HostKey key, bool alt, bool repeat, ControlState& s) {
  using namespace control_detail;
  if (repeat || key == HostKey::Other) return {};
  if (s.locked) return key == HostKey::Enter && !alt ? Program({"\r"}) : ControlOutcome{};
  const std::optional<KeyCommand> command = CommandOfPress(key);
  if (command == KeyCommand::Fullscreen || (key == HostKey::Enter && alt))
    return Do(ControlAction::ToggleFullscreen);
  if (command == KeyCommand::Screenshot) return Do(ControlAction::Screenshot);
  switch (s.mode) {
    case ControlMode::Help:
      s.mode = ControlMode::Show;
      return Do(ControlAction::Redraw);
    case ControlMode::Overview:
      return OverviewKey(key, s);
    case ControlMode::Blank:
      // Any key ends the blank and does nothing else: the audience sees the same step
      // again, Esc keeps fullscreen.
      return EndBlank(s);
    case ControlMode::Show:
      break;
  }
  const bool typing = !s.digits.empty();
  switch (key) {
    case HostKey::Enter:
      if (typing) {
        const int step = std::stoi(s.digits);
        s.digits.clear();
        return step > 0 ? Go(Move::ToStep, step) : Do(ControlAction::Redraw);
      }
      return Program({"\r"});
    case HostKey::Escape:
      if (typing) {
        s.digits.clear();
        return Do(ControlAction::Redraw);
      }
      if (s.fullscreen) return Do(ControlAction::LeaveFullscreen);
      return Program({"\x1b"});
    case HostKey::Backspace:
      if (typing) {
        s.digits.pop_back();
        return Do(ControlAction::Redraw);
      }
      break;
    case HostKey::Delete:
      s.digits.clear();
      return Program({"\x7f"});
    default:
      break;
  }
  s.digits.clear();
  if (command) {
    switch (*command) {
      case KeyCommand::Forward:
        return Go(Move::Forward);
      case KeyCommand::Back:
        return Go(Move::Back);
      case KeyCommand::First:
        return Go(Move::First);
      case KeyCommand::Last:
        return Go(Move::Last);
      case KeyCommand::Overview:
        return Do(ControlAction::OpenOverview);
      case KeyCommand::Help:
        s.mode = ControlMode::Help;
        return Do(ControlAction::Redraw);
      default:
        break;
    }
  }
  return typing ? Do(ControlAction::Redraw) : ControlOutcome{};
}

// Typed text: the host's letters and digits are taken here, the rest goes to the program.
// `repeat`: the text came from a key held down, and goes nowhere.
inline ControlOutcome TypeText(std::string_view utf8, bool repeat, ControlState& s) {
  using namespace control_detail;
  if (repeat) return {};
  if (s.locked) return Program(KeysFromText(utf8));
  if (utf8.size() != 1) {
    if (s.mode == ControlMode::Blank) return EndBlank(s);
    if (s.mode == ControlMode::Show) return Program(KeysFromText(utf8));
    return {};
  }
  const char c = utf8[0];
  // The view's own keys act in any mode, and keep the blank.
  if (const ControlOutcome view = ViewKey(c, s); view.action != ControlAction::None)
    return view;
  const std::optional<KeyCommand> command = CommandOfTyped(c);
  switch (s.mode) {
    case ControlMode::Help:
      s.mode = ControlMode::Show;
      return Do(ControlAction::Redraw);
    case ControlMode::Overview:
      if (command == KeyCommand::Overview) {
        s.mode = ControlMode::Show;
        return Do(ControlAction::Redraw);
      }
      return {};
    case ControlMode::Blank:
      return EndBlank(s);
    case ControlMode::Show:
      break;
  }
  if (c >= '0' && c <= '9') {
    if (s.digits.size() >= kMaxStepDigits) s.digits.clear();
    s.digits += c;
    return Do(ControlAction::Redraw);
  }
  s.digits.clear();
  if (!command) return Program(KeysFromText(utf8));
  switch (*command) {
    case KeyCommand::BlackBlank:
    case KeyCommand::WhiteBlank:
      s.mode = ControlMode::Blank;
      s.whiteBlank = *command == KeyCommand::WhiteBlank;
      return Do(ControlAction::Redraw);
    case KeyCommand::Captions:
      s.captions = !s.captions;
      return Do(ControlAction::Redraw);
    case KeyCommand::Freeze:
      // Only the view shows where the show went on: without it a freeze would lose it.
      if (!s.viewOpen) return Program(KeysFromText(utf8));
      s.frozen = !s.frozen;
      return Do(ControlAction::Freeze);
    case KeyCommand::Spotlight:
      if (!s.hasView) return Program(KeysFromText(utf8));
      s.spotlight = !s.spotlight;
      return Do(ControlAction::Redraw);
    case KeyCommand::OpenView:
      if (!s.hasView) return Program(KeysFromText(utf8));
      return Do(ControlAction::OpenView);
    case KeyCommand::Overview:
      return Do(ControlAction::OpenOverview);
    case KeyCommand::Pause:
      return Do(ControlAction::TogglePause);
    case KeyCommand::SwapDisplays:
      return Do(ControlAction::SwapDisplays);
    case KeyCommand::Help:
      s.mode = ControlMode::Help;
      return Do(ControlAction::Redraw);
    default:
      return Program(KeysFromText(utf8));
  }
}

}  // namespace qz::frontends
