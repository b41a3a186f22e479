// The page's keyboard and mouse as the live host's input: the events qz_web.js queued,
// and the sleeps that unwind to the browser (Asyncify), which a key or a click ends
// early.
#pragma once

#include <functional>
#include <utility>

#include "frontends/live/live_input.h"

namespace qz::frontends {

class WebEvents final : public LiveInput {
 public:
  // `clock`: the host's.
  explicit WebEvents(std::function<double()> clock) : clock_(std::move(clock)) {}

  bool pump(InputTargets& to) override;
  // Never longer than a frame: the pointer's moves do not end a sleep, and the picture
  // follows them within the frame.
  bool waitUntil(double wake, bool exact, InputTargets& to) override;
  // A program that only computes still lets the page run now and then.
  void returning(double now) override;

 private:
  void sleepFor(double seconds);
  std::function<double()> clock_;
  double lastYield_ = 0;
};

}  // namespace qz::frontends
