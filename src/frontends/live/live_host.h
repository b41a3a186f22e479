// The runtime's host for every real-time front end, over its screen, input and sound:
// events in, the held buttons, the pointers, the screen watch, the pacing of presents
// and the sleep to the next due moment, and the frame composed with the show's
// controls' overlays. A front end makes its three devices and one of these.
#pragma once

#include <cstdint>
#include <functional>

#include "frontends/common/held_buttons.h"
#include "frontends/common/host_options.h"
#include "frontends/controls/show_controls.h"
#include "frontends/common/screen_watch.h"
#include "frontends/live/live_input.h"
#include "frontends/live/live_screen.h"
#include "frontends/live/live_sound.h"
#include "platform/machine/composite.h"
#include "platform/runtime/host.h"

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::frontends {

struct LiveDevices {
  LiveScreen& screen;
  LiveInput& input;
  LiveSound& sound;
  // Seconds of a steady clock: the host's timeline.
  std::function<double()> clock;
  // The browser's page: its list of keys leaves out the window's own.
  bool page = false;
};

class LiveHost : public runtime::Host {
 public:
  LiveHost(machine::Machine& machine, const HostOptions& options, LiveDevices devices);
  LiveHost(const LiveHost&) = delete;
  LiveHost& operator=(const LiveHost&) = delete;

  double now() const override { return devices_.clock(); }
  // Carries events into the machine and presents changed screens (at most once a
  // display refresh), sleeping in between. Throws ProgramExit when the show is closed
  // or its display lost.
  void advance(double until, bool wakeOnInput) override;
  void playNote(const machine::Note& note) override;
  double soundEndsAt(double reckoned) override;
  void holdScreen() override;

  // The show's controls (the host's keys and overlays); the entry attaches what they
  // act on.
  ShowControls& controls() { return controls_; }
  // Presents at the next turn though nothing changed.
  void presentSoon() { presentNeeded_ = true; }
  std::uint64_t composes() const { return composes_; }

 private:
  bool pump();
  PixelRows compose();
  void present();

  machine::Machine& machine_;
  LiveDevices devices_;
  ShowControls controls_;
  HeldButtons buttons_;
  InputTargets targets_;
  ScreenWatch watch_;

  // The machine's picture as it is, kept whole: at a prompt only the clock's rows
  // change. The audience's picture and the view's live one are made from it, each
  // with its own decorations.
  machine::Image base_;
  machine::Image picture_;
  machine::Image live_;
  bool pictureDecorated_ = false;
  bool liveDecorated_ = false;
  bool liveShown_ = false;  // live_ is what the view's live picture has
  PixelRows liveRows_;
  std::uint64_t controlsShown_ = 0;
  std::uint64_t controlsSeen_ = ~std::uint64_t{0};
  bool composeNeeded_ = true;
  bool presentNeeded_ = true;
  double lastPresent_ = -1;
  double lastPump_ = -1;
  std::uint64_t composes_ = 0;
};

}  // namespace qz::frontends
