// The browser front end: the machine's screen on the page's canvas, the page's keyboard
// and mouse as the machine's, the beeper through Web Audio, real time. The program's
// waits sleep through Asyncify, so that the browser runs in between.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/options.h"
#include "platform/palette.h"

namespace qz::platform {

struct Machine;

class WebHost final : public Host {
 public:
  WebHost(Machine& machine, const HostOptions& options);

  // Seconds of the page's monotonic clock since the host was made.
  double now() override;
  // Carries the page's events into the machine and draws changed screens (at most once
  // a display frame), sleeping in between: never returns without having let the
  // browser run for longer than a frame.
  void advance(double until, bool wakeOnInput) override;
  void playNote(const Note& note) override;

  // A step has begun: its screen goes to the canvas at the next yield, marked with the
  // step's number for whoever watches the page.
  void stepBegun(int step);

 private:
  struct ButtonHold {
    bool releasePending = false;
    std::uint64_t readsAtPress = 0;
    double pressedAt = 0;
  };
  // What the canvas last showed, to know when to compose again.
  struct Shown {
    std::uint64_t graphics = ~0ull, palette = ~0ull, cg = ~0ull, text = ~0ull;
    bool verticalLine = false;
    bool blinkLit = true;
    bool cursorLit = false;
    int cursorRow = 0, cursorColumn = 0;
    bool cursorVisible = false;
    bool pointerShown = false;
    int pointerX = -1, pointerY = -1;
    bool operator==(const Shown&) const = default;
  };

  bool pumpEvents();  // true when a key or a button came
  void handleKey(const char* domKey, int flags);
  void handleButton(int domButton, bool down, int x, int y);
  void releaseHeldButtons(double t);
  void noteText();
  Shown current(double t) const;
  void present(double t);
  void sleepFor(double seconds);

  Machine& machine_;
  HostOptions options_;
  double start_ = 0;
  double lastYield_ = 0;
  double lastPresent_ = -1;
  bool redraw_ = true;
  Shown shown_;
  double cursorSince_ = 0;
  std::vector<Rgb> frame_;  // as last drawn
  // The text plane's cells as last seen, and how often they really changed: the
  // prompts reprint their clock on every poll, mostly with the same digits.
  std::uint64_t textVersionSeen_ = ~0ull;
  std::vector<std::uint32_t> textCells_;
  std::uint64_t textChanges_ = 0;
  std::array<ButtonHold, 2> holds_{};  // left, right
  int stepToMark_ = 0;
};

}  // namespace qz::platform
