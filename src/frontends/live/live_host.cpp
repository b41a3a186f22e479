/*
 * Carries out the program's waits while keeping input, screen and sound going. advance() loops
 * until the given moment or, if asked, until input comes: each turn takes in input, marks what
 * must be composed or presented, presents when a frame is due and waits for the nearest deadline.
 * compose() keeps a base picture of the machine and draws overlays on copies of it, one for the
 * show and one for the view. Marks still pending when advance() returns are served by the next
 * call.
 */
#include "frontends/live/live_host.h"

#include <algorithm>

#include "platform/machine/machine.h"
#include "platform/runtime/program_exit.h"

namespace qz::frontends {

namespace {
// A yield where no time passes (the prompts read the mouse right after the key poll
// has slept) needs no second look at the events sooner than this.
constexpr double kPumpInterval = 0.002;
}  // namespace

// The later initializers read the member devices_, as the parameter has been moved from. The class
// must therefore declare devices_ before controls_ and targets_, since that order decides which is
// set up first.
LiveHost::LiveHost(machine::Machine& machine, const HostOptions& options, LiveDevices devices)
    : machine_(machine),
      devices_(std::move(devices)),
      controls_(machine, options.locked, devices_.page),
      targets_{controls_, machine.mouse, buttons_, devices_.clock} {
  // The view's keys work from the start, and what is the presenter's goes to the view.
  if (devices_.screen.hasView()) controls_.setView(true, devices_.screen.viewShown());
}

bool LiveHost::pump() {
  const bool input = devices_.input.pump(targets_);
  if (input) devices_.sound.wake();
  return input;
}

void LiveHost::advance(double until, bool wakeOnInput) {
  LiveScreen& screen = devices_.screen;
  LiveInput& input = devices_.input;
  bool came = false;
  for (;;) {
    if (until > now() || now() - lastPump_ >= kPumpInterval) {
      came = pump() || came;
      lastPump_ = now();
    }
    if (screen.lost()) throw runtime::ProgramExit{runtime::kStatusFailure};
    const double t = now();
    if (controls_.viewWanted() && screen.hasView()) {
      screen.showView();
      controls_.setView(true, true);
    }
    if (controls_.update(t)) composeNeeded_ = presentNeeded_ = true;
    if (controls_.version() != controlsSeen_) {
      controlsSeen_ = controls_.version();
      screen.controlsChanged(controls_);
    }
    buttons_.releaseDue(machine_.mouse, t);
    if (machine_.mouse.takeProgramMove())
      input.followProgramPointer(machine_.mouse.x(), machine_.mouse.y(), t);
    input.yieldPointer(
        machine_.mouse.pointerShown() && controls_.state().mode != ControlMode::Overview, t);
    if (watch_.changed(machine_, t) || controls_.version() != controlsShown_)
      composeNeeded_ = presentNeeded_ = true;
    if (screen.stale()) presentNeeded_ = true;
    devices_.sound.rest(wakeOnInput);
    // A present may come a little before a full frame has passed: at an interval of 20 ms the next
    // is due after 18. An earlier change stays marked until then.
    const double presentAt = lastPresent_ + screen.frameInterval() * 0.9;
    const bool shown = screen.takesFrames();
    if (presentNeeded_ && shown && t >= presentAt) present();
    if (wakeOnInput && !presentNeeded_ && lastPresent_ >= 0) devices_.sound.settled();
    const double tendAt = screen.tend(now());
    if (t >= until || (wakeOnInput && came)) {
      input.returning(now());
      return;
    }
    double wake = std::min({until, tendAt, watch_.nextBlinkChange(t), buttons_.nextRelease(),
                            controls_.nextUpdate(t), input.nextChange(t)});
    // Only a present that can happen may shorten the wait; for a screen that takes no frames, a
    // moment already past would make the loop spin.
    if (presentNeeded_ && shown) wake = std::min(wake, presentAt);
    if (input.waitUntil(wake, !wakeOnInput, targets_)) {
      devices_.sound.wake();
      came = true;
    }
  }
}

namespace {
// Both pictures must have the same size. The bottom row itself is not copied: rows 8 to 16 of a
// picture 640 wide are pixels 5120 to 10239.
void CopyRows(const machine::Image& from, machine::Image& to, PixelRows rows) {
  if (rows.empty()) return;
  const auto begin = from.pixels.begin() + static_cast<std::ptrdiff_t>(rows.top) * from.width;
  const auto end = from.pixels.begin() + static_cast<std::ptrdiff_t>(rows.bottom) * from.width;
  std::copy(begin, end, to.pixels.begin() + static_cast<std::ptrdiff_t>(rows.top) * to.width);
}
}  // namespace

PixelRows LiveHost::compose() {
  PixelRows rows = watch_.takeDamage();
  if (base_.pixels.empty()) {
    base_ = watch_.frame(machine_);
    rows = PixelRows::Whole();
  } else {
    watch_.redraw(machine_, base_, rows);
  }
  const double t = now();
  // An overlay may lie over any row: with one, or just after one, all are composed.
  // The show is always given the machine's own picture: a frozen one is kept inside.
  PixelRows shown = rows;
  const bool decorated = controls_.showDecorated();
  if (decorated || pictureDecorated_ || picture_.pixels.empty()) {
    picture_ = base_;
    controls_.decorateShow(picture_, t);
    shown = PixelRows::Whole();
  } else {
    CopyRows(base_, picture_, rows);
  }
  pictureDecorated_ = decorated;

  if (devices_.screen.hasView() && controls_.state().viewOpen) {
    const bool live = controls_.liveDecorated();
    if (live || liveDecorated_ || !liveShown_) {
      live_ = base_;
      controls_.decorateLive(live_, t);
      liveRows_ = PixelRows::Whole();
    } else {
      CopyRows(base_, live_, rows);
      liveRows_.add(rows.top, rows.bottom);
    }
    liveDecorated_ = live;
    liveShown_ = true;
  } else {
    // While the view is closed its copy falls behind, so clearing this makes the next open view
    // copy the whole picture.
    liveShown_ = false;
  }
  controlsShown_ = controls_.version();
  ++composes_;
  return shown;
}

void LiveHost::present() {
  PixelRows rows;
  if (composeNeeded_) rows = compose();
  composeNeeded_ = false;
  devices_.screen.present(picture_, rows);
  if (liveShown_ && !liveRows_.empty()) devices_.screen.presentLive(live_, liveRows_);
  liveRows_ = {};
  presentNeeded_ = false;
  lastPresent_ = now();
}

void LiveHost::playNote(const machine::Note& note) { devices_.sound.play(note); }

// At 10 s with 0.25 s left until the next note this gives 10.25; the caller's own reckoning is
// used only when the sound gives no time.
double LiveHost::soundEndsAt(double reckoned) {
  const auto left = devices_.sound.untilNextNote();
  return left ? now() + *left : reckoned;
}

// Drops the keys already waiting, so that only a new key or a button change after the call ends
// the hold. advance() can also return for other input or when its hour is up, hence the loop.
void LiveHost::holdScreen() {
  const std::uint64_t buttons = machine_.mouse.buttonChanges();
  machine_.keys.clear();
  try {
    while (machine_.keys.empty() && machine_.mouse.buttonChanges() == buttons)
      advance(now() + 3600, true);
  } catch (const runtime::ProgramExit&) {
    // Closed: that dismisses it too.
  }
}

}  // namespace qz::frontends
