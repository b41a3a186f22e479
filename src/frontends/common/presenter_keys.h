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
  // A presenter's view exists (--presenter), and whether it is open now: while it is,
  // what is for the presenter alone is drawn there, not on the show.
  bool hasView = false;
  bool viewOpen = false;
  PresenterMode mode = PresenterMode::Show;
  bool whiteBlank = false;  // the blank's colour, while the mode is Blank
  bool frozen = false;      // the show keeps its picture while the view goes on
  bool captions = false;    // the screen's English over the show
  bool spotlight = false;   // the audience's pointer as a spotlight
  std::string digits;       // a step number being typed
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
  Freeze,        // the state's `frozen` changed: the show's picture is kept or let go
  TimerToggle,   // start, pause or resume the presenter's timer
  TimerReset,
  NotesScroll,   // by `amount` steps of the view's notes, down when positive
  NotesSize,     // larger by `amount` steps, smaller when negative
  OpenView,      // the presenter's view again, after it was closed
};

struct PresenterOutcome {
  PresenterAction action = PresenterAction::None;
  std::vector<std::string> keys;
  NavigationRequest request{Move::Forward, 0};
  int amount = 0;  // of NotesScroll and NotesSize
  bool operator==(const PresenterOutcome& o) const {
    return action == o.action && keys == o.keys && request.move == o.request.move &&
           request.step == o.request.step && amount == o.amount;
  }
};

// A step number has at most this many digits; more start it again.
inline constexpr std::size_t kMaxStepDigits = 3;
// The notes grow and shrink by so many steps at most either way.
inline constexpr int kNotesSizeSteps = 6;

namespace presenter_detail {

inline PresenterOutcome Program(std::vector<std::string> keys) {
  if (keys.empty()) return {};
  return {PresenterAction::ProgramKeys, std::move(keys), {}};
}
inline PresenterOutcome Go(Move move, int step = 0) {
  return {PresenterAction::Navigate, {}, {move, step}};
}
inline PresenterOutcome Do(PresenterAction action) { return {action, {}, {}}; }
inline PresenterOutcome EndBlank(PresenterState& s) {
  s.mode = PresenterMode::Show;
  s.whiteBlank = false;
  return Do(PresenterAction::Redraw);
}
inline PresenterOutcome By(PresenterAction action, int amount) {
  return {action, {}, {}, amount};
}

// The keys of the presenter's view, which act there without touching the show: the
// timer and the notes. Nothing without a view.
inline PresenterOutcome ViewKey(char c, const PresenterState& s) {
  if (!s.hasView) return {};
  switch (c) {
    case 't':
    case 'T':
      return Do(PresenterAction::TimerToggle);
    case 'r':
    case 'R':
      return Do(PresenterAction::TimerReset);
    case ']':
      return By(PresenterAction::NotesScroll, 1);
    case '[':
      return By(PresenterAction::NotesScroll, -1);
    case '+':
    case '=':
      return By(PresenterAction::NotesSize, 1);
    case '-':
      return By(PresenterAction::NotesSize, -1);
    default:
      return {};
  }
}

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
      // Any key ends the blank and does nothing else: the audience sees the same step
      // again, Esc keeps fullscreen.
      return EndBlank(s);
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
    if (s.mode == PresenterMode::Blank) return EndBlank(s);
    if (s.mode == PresenterMode::Show) return Program(KeysFromText(utf8));
    return {};
  }
  const char c = utf8[0];
  // The view's own keys act in any mode, and keep the blank.
  if (const PresenterOutcome view = ViewKey(c, s); view.action != PresenterAction::None)
    return view;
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
      return EndBlank(s);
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
    case 'w':
    case 'W':
      s.mode = PresenterMode::Blank;
      s.whiteBlank = c == 'w' || c == 'W';
      return Do(PresenterAction::Redraw);
    case 'c':
    case 'C':
      s.captions = !s.captions;
      return Do(PresenterAction::Redraw);
    case 'f':
    case 'F':
      // Only the view shows where the show went on: without it a freeze would lose it.
      if (!s.viewOpen) return Program(KeysFromText(utf8));
      s.frozen = !s.frozen;
      return Do(PresenterAction::Freeze);
    case 'l':
    case 'L':
      if (!s.hasView) return Program(KeysFromText(utf8));
      s.spotlight = !s.spotlight;
      return Do(PresenterAction::Redraw);
    case 'v':
    case 'V':
      if (!s.hasView) return Program(KeysFromText(utf8));
      return Do(PresenterAction::OpenView);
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
