#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/composite.h"
#include "platform/machine.h"
#include "platform/web/web_bridge.h"
#include "platform/web/web_input.h"
#include "platform/window/overlay.h"

namespace qz::platform {

namespace {

using namespace web;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kBlinkPeriod = 1.0;        // as the window: lit, then dark, half each
constexpr double kCursorBlinkPeriod = 0.5;  // the cursor blinks faster
// A release that comes before the program has looked at the button waits this long
// for it to look, so that a quick click is never lost between two polls.
constexpr double kReleaseHold = 0.1;
// The longest stretch in which the program may compute without the page running.
constexpr double kLongestBusy = 0.05;
constexpr double kFullVolumeLevel = 0.5;  // peak level at volume 100, as the window's

static_assert(sizeof(Rgb) == 3, "the frame goes to the page as packed RGB");

}  // namespace

WebHost::WebHost(Machine& machine, const HostOptions& options)
    : machine_(machine), options_(options) {
  start_ = emscripten_get_now() / 1000.0;
  lastYield_ = 0;
  qz_web_configure(options.aspect == Aspect::Standard, options.smooth);
}

double WebHost::now() { return emscripten_get_now() / 1000.0 - start_; }

void WebHost::advance(double until, bool wakeOnInput) {
  bool input = false;
  for (;;) {
    input = pumpEvents() || input;
    const double t = now();
    releaseHeldButtons(t);
    machine_.mouse.takeProgramMove();  // a page cannot move the host's pointer
    noteText();
    const bool pending = redraw_ || current(t) != shown_;
    const double presentAt = lastPresent_ + kFrame * 0.9;
    if (pending && t >= presentAt) present(t);
    if (t >= until || (wakeOnInput && input)) {
      // A program that only computes still lets the page run now and then.
      if (t - lastYield_ >= kLongestBusy) sleepFor(0);
      return;
    }
    double wake = std::min(until, t + kFrame);
    if (pending) wake = std::min(wake, std::max(presentAt, t));
    for (const ButtonHold& hold : holds_)
      if (hold.releasePending) wake = std::min(wake, hold.pressedAt + kReleaseHold);
    sleepFor(wake - t);
  }
}

void WebHost::sleepFor(double seconds) {
  // Whole milliseconds, never shorter than asked: the timeline is the page's clock.
  const double ms = std::ceil(std::max(seconds, 0.0) * 1000.0);
  qz_web_sleep(static_cast<unsigned>(ms));  // a key or a click ends it early
  lastYield_ = now();
}

void WebHost::playNote(const Note& note) {
  if (options_.mute || options_.volume <= 0) return;
  qz_web_note(note.start, note.duration, note.frequency,
              kFullVolumeLevel * options_.volume / 100.0);
}

void WebHost::stepBegun(int step) {
  stepToMark_ = step;
  redraw_ = true;
}

// ---- Input -------------------------------------------------------------------------

bool WebHost::pumpEvents() {
  bool input = false;
  PageEvent e;
  while (qz_web_next_event(&e) != 0) {
    switch (e.type) {
      case EventType::Key:
        e.key[kDomKeySize - 1] = '\0';
        handleKey(e.key, e.flags);
        input = true;
        break;
      case EventType::Move:
        machine_.mouse.hostMove(e.x, e.y);
        break;
      case EventType::Button:
        handleButton(e.button, e.down != 0, e.x, e.y);
        input = true;
        break;
      case EventType::None:
        break;
    }
    e = PageEvent{};
  }
  return input;
}

void WebHost::handleKey(const char* domKey, int flags) {
  window::KeyState state;
  state.alt = (flags & kFlagAlt) != 0;
  state.repeat = (flags & kFlagRepeat) != 0;
  state.fullscreen = (flags & kFlagFullscreen) != 0;
  state.clicker = options_.clicker;
  for (std::string& key : ProgramKeys(domKey, state)) machine_.keys.push(std::move(key));
}

void WebHost::handleButton(int domButton, bool down, int x, int y) {
  if (domButton != 0 && domButton != 2) return;
  const bool left = domButton == 0;
  ButtonHold& hold = holds_[left ? 0 : 1];
  machine_.mouse.hostMove(x, y);
  if (down) {
    hold = {false, machine_.mouse.stateReads(), now()};
    machine_.mouse.hostButton(left, true);
  } else if (machine_.mouse.stateReads() == hold.readsAtPress) {
    hold.releasePending = true;  // the program has not seen the press yet
  } else {
    machine_.mouse.hostButton(left, false);
  }
}

void WebHost::releaseHeldButtons(double t) {
  for (std::size_t i = 0; i < holds_.size(); ++i) {
    ButtonHold& hold = holds_[i];
    if (!hold.releasePending) continue;
    if (machine_.mouse.stateReads() != hold.readsAtPress || t >= hold.pressedAt + kReleaseHold) {
      hold.releasePending = false;
      machine_.mouse.hostButton(i == 0, false);
    }
  }
}

// ---- Presenting --------------------------------------------------------------------

void WebHost::noteText() {
  const TextPlane& text = machine_.text;
  if (text.version() == textVersionSeen_) return;
  textVersionSeen_ = text.version();
  std::vector<std::uint32_t> cells;
  cells.reserve(kTextRows * kTextColumns);
  int offset = 0;
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= kTextColumns; ++column, offset += 2)
      cells.push_back(std::uint32_t{text.code(row, column)} << 8 | text.attributeByte(offset));
  if (cells == textCells_) return;
  textCells_ = std::move(cells);
  ++textChanges_;
}

WebHost::Shown WebHost::current(double t) const {
  const Machine& m = machine_;
  const Cursor& cursor = m.text.cursor();
  Shown s;
  s.graphics = m.graphics.version();
  s.palette = m.palette.version();
  s.cg = m.cg.version();
  s.text = textChanges_;
  s.verticalLine = m.ports.verticalLineMode();
  s.blinkLit = std::fmod(t, kBlinkPeriod) < kBlinkPeriod / 2;
  s.cursorRow = cursor.row;
  s.cursorColumn = cursor.column;
  s.cursorVisible = cursor.visible;
  // A cursor that appears or moves shows at once, then blinks.
  const bool cursorMoved = cursor.visible != shown_.cursorVisible ||
                           cursor.row != shown_.cursorRow || cursor.column != shown_.cursorColumn;
  s.cursorLit = cursor.visible && (cursorMoved || std::fmod(t - cursorSince_, kCursorBlinkPeriod) <
                                                      kCursorBlinkPeriod / 2);
  s.pointerShown = m.mouse.pointerShown();
  if (s.pointerShown) {
    s.pointerX = m.mouse.x();
    s.pointerY = m.mouse.y();
  }
  return s;
}

void WebHost::present(double t) {
  const Shown s = current(t);
  if (s.cursorVisible && (s.cursorVisible != shown_.cursorVisible ||
                          s.cursorRow != shown_.cursorRow || s.cursorColumn != shown_.cursorColumn))
    cursorSince_ = t;
  shown_ = s;
  lastPresent_ = t;
  Image image = Compose(machine_, s.blinkLit);
  if (s.cursorLit) {
    const Cursor& cursor = machine_.text.cursor();
    window::DrawCursor(image, cursor,
                       machine_.text.attribute(cursor.row, std::min(cursor.column, kTextColumns)));
  }
  if (s.pointerShown) window::DrawPointer(image, s.pointerX, s.pointerY);
  // The prompts rewrite their clock on every poll: most compositions show nothing new.
  if (!redraw_ && image.pixels == frame_) return;
  frame_ = std::move(image.pixels);
  qz_web_present(reinterpret_cast<const std::uint8_t*>(frame_.data()), kScreenWidth, kScreenHeight,
                 s.pointerShown, stepToMark_);
  redraw_ = false;
  stepToMark_ = 0;
}

}  // namespace qz::platform
