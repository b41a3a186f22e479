// The presenter's own clock of the talk: it starts at the first move away from the
// step the show stood at when it was armed (the first step shown), or by hand, and it can
// be paused, resumed and reset; a show opened before the audience sits down counts
// nothing until the talk begins.
#pragma once

#include <algorithm>

namespace qz::frontends {

class PresenterTimer {
 public:
  bool started() const { return started_; }
  bool running() const { return started_ && !paused_; }

  // Seconds of the talk so far, at the host's `now`.
  double elapsed(double now) const {
    if (!started_) return 0;
    return std::max(0.0, banked_ + (paused_ ? 0.0 : now - since_));
  }

  // The step the show stands at: a step other than the armed one starts the clock.
  // Step 0 is the start before the first prompt, which is no move.
  void stepShown(int passStep, double now) {
    if (passStep <= 0) return;
    if (armedStep_ == 0) armedStep_ = passStep;
    if (!started_ && passStep != armedStep_) start(now);
  }

  // T: start, then pause and resume.
  void toggle(double now) {
    if (!started_) {
      start(now);
    } else if (paused_) {
      since_ = now;
      paused_ = false;
    } else {
      banked_ += now - since_;
      paused_ = true;
    }
  }

  // Back to nothing, armed at the step shown: it starts again at the next move.
  void reset(int passStep) {
    *this = PresenterTimer{};
    armedStep_ = passStep;
  }

 private:
  void start(double now) {
    started_ = true;
    paused_ = false;
    since_ = now;
    banked_ = 0;
  }

  bool started_ = false;
  bool paused_ = false;
  double since_ = 0;
  double banked_ = 0;
  int armedStep_ = 0;  // the first step shown, which a link may have opened at
};

}  // namespace qz::frontends
