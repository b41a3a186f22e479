// The host's mouse buttons as the program sees them: a press is held until the
// program has read the buttons once, so that a quick click is never lost between two
// of its polls.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "platform/machine/mouse_driver.h"

namespace qz::frontends {

class HeldButtons {
 public:
  // A release that comes before the program has looked waits at most this long.
  static constexpr double kReleaseHold = 0.1;

  void change(machine::MouseDriver& mouse, bool left, bool down, double t) {
    Hold& hold = holds_[left ? 0 : 1];
    if (down) {
      hold = {false, mouse.stateReads(), t};
      mouse.hostButton(left, true);
    } else if (mouse.stateReads() == hold.readsAtPress) {
      hold.releasePending = true;  // the program has not seen the press yet
    } else {
      mouse.hostButton(left, false);
    }
  }

  // Lets go of the buttons whose release waited, once the program has looked.
  void releaseDue(machine::MouseDriver& mouse, double t) {
    for (std::size_t i = 0; i < holds_.size(); ++i) {
      Hold& hold = holds_[i];
      if (!hold.releasePending) continue;
      if (mouse.stateReads() != hold.readsAtPress || t >= hold.pressedAt + kReleaseHold) {
        hold.releasePending = false;
        mouse.hostButton(i == 0, false);
      }
    }
  }

  // When a waiting release will be let go at the latest.
  double nextRelease() const {
    double next = std::numeric_limits<double>::infinity();
    for (const Hold& hold : holds_)
      if (hold.releasePending && hold.pressedAt + kReleaseHold < next)
        next = hold.pressedAt + kReleaseHold;
    return next;
  }

 private:
  struct Hold {
    bool releasePending = false;
    std::uint64_t readsAtPress = 0;
    double pressedAt = 0;
  };
  std::array<Hold, 2> holds_{};  // left, right
};

}  // namespace qz::frontends
