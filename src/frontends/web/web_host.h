// The browser front end: the live host over the page's devices, the machine's screen on
// the page's canvas, the page's keyboard and mouse as the machine's, the beeper through
// Web Audio, real time. The program's waits sleep through Asyncify, so that the browser
// runs in between.
#pragma once

#include "frontends/common/host_options.h"
#include "frontends/live/live_host.h"
#include "frontends/web/web_events.h"
#include "frontends/web/web_screen.h"
#include "frontends/web/web_sound.h"

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::frontends {

// The page's clock and devices come first, so that they are there before the host.
struct WebDevices {
  WebDevices(machine::Machine& machine, const HostOptions& options);
  // Seconds of the page's monotonic clock since the host was made.
  double elapsed() const;
  double start;
  WebScreen screen;
  WebEvents events;
  WebSound sound;
};

class WebHost final : private WebDevices, public LiveHost {
 public:
  WebHost(machine::Machine& machine, const HostOptions& options);

  // A step has begun: its screen goes to the canvas at the next yield, marked with the
  // step's number for whoever watches the page.
  void stepBegun(int step);
};

}  // namespace qz::frontends
