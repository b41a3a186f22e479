// The browser front end: the machine's screen on the page's canvas, the page's keyboard
// and mouse as the machine's, the beeper through Web Audio, real time. The program's
// waits sleep through Asyncify, so that the browser runs in between.
#pragma once

#include "platform/runtime/host.h"
#include "frontends/common/held_buttons.h"
#include "frontends/common/host_options.h"
#include "frontends/common/presenter.h"
#include "frontends/common/screen_watch.h"

namespace qz::platform {

struct Machine;

class WebHost final : public Host {
 public:
  WebHost(Machine& machine, const HostOptions& options);

  // Seconds of the page's monotonic clock since the host was made.
  double now() const override;
  // Carries the page's events into the machine and draws changed screens (at most once
  // a display frame), sleeping in between: never returns without having let the
  // browser run for longer than a frame.
  void advance(double until, bool wakeOnInput) override;
  void playNote(const Note& note) override;

  // A step has begun: its screen goes to the canvas at the next yield, marked with the
  // step's number for whoever watches the page.
  void stepBegun(int step);

  // The presenter's keys and overlays; the entry attaches what they act on.
  Presenter& presenter() { return presenter_; }

 private:
  bool pumpEvents();  // true when a key or a button came
  void handleKey(const char* domKey, int flags);
  void present();
  void sleepFor(double seconds);

  Machine& machine_;
  HostOptions options_;
  double start_ = 0;
  double lastYield_ = 0;
  double lastPresent_ = -1;
  bool redraw_ = true;
  ScreenWatch screen_;
  HeldButtons buttons_;
  int stepToMark_ = 0;
  Presenter presenter_;
  std::uint64_t presenterShown_ = 0;
};

}  // namespace qz::platform
