// The window front end: the live host over SDL2's devices, the machine's screen in a
// window (with --presenter, the presenter's view beside it), the host's keyboard and
// mouse as the machine's, the beeper through the audio device, real time.
#pragma once

#include <chrono>

#include "frontends/common/host_options.h"
#include "frontends/live/live_host.h"
#include "frontends/window/window_input.h"
#include "frontends/window/window_screen.h"
#include "frontends/window/window_sound.h"

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::frontends {

class PresenterContent;

// The devices come first, so that they are there before the host and outlive it.
struct WindowDevices {
  WindowDevices(machine::Machine& machine, const HostOptions& options);
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  WindowScreen screen;
  WindowInput input;
  WindowSound sound;
};

class WindowHost final : private WindowDevices, public LiveHost {
 public:
  // Opens the window at once, and with --presenter the presenter's view beside it.
  // Throws DisplayError (window_placement.h) for a display the desktop does not have,
  // std::runtime_error when there is no display to open it on. Without an audio device
  // the run goes on silently (said once).
  WindowHost(machine::Machine& machine, const HostOptions& options);
  ~WindowHost() override;

  // With --presenter: what its view shows (until then it stays black).
  void attachPresenterView(PresenterContent* content) { screen.attachView(content); }
};

}  // namespace qz::frontends
