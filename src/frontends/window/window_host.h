// The window front end: the machine's screen in an SDL2 window, the host's keyboard
// and mouse as the machine's, the beeper through the audio device, real time.
#pragma once

#include <memory>

#include "frontends/common/host_options.h"
#include "platform/runtime/host.h"

namespace qz::platform {

struct Machine;

class Presenter;
class PresenterContent;

class WindowHost final : public Host {
 public:
  // Opens the window at once, and with --presenter the presenter's view beside it.
  // Throws DisplayError (window_placement.h) for a display the desktop does not have,
  // std::runtime_error when there is no display to open it on. Without an audio device
  // the run goes on silently (said once).
  WindowHost(Machine& machine, const HostOptions& options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Seconds of a steady clock since the window was opened.
  double now() const override;
  // Carries events into the machine and presents changed screens (at most once a
  // display refresh, never while minimised), sleeping in between. Throws ProgramExit
  // when the window is closed.
  void advance(double until, bool wakeOnInput) override;
  void playNote(const Note& note) override;
  // By the audio device's clock: what it has still to render of the queued notes.
  double soundEndsAt(double reckoned) override;
  void holdScreen() override;

  // The presenter's keys and overlays; the entry attaches what they act on.
  Presenter& presenter();
  // With --presenter: what its view shows (until then it stays black).
  void attachPresenterView(PresenterContent* content);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qz::platform
