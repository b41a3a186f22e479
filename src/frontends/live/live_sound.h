// A real-time front end's beeper: the notes the program plays, and when the last ends
// by the device's own clock.
#pragma once

#include <optional>

#include "platform/machine/beeper.h"

namespace qz::frontends {

class LiveSound {
 public:
  virtual ~LiveSound() = default;

  virtual void play(const machine::Note& note) = 0;
  // Seconds from now until the next tone is due after the notes played, by the
  // device's clock; none when the program's own reckoning holds (no device).
  virtual std::optional<double> untilNextNote() = 0;
  // Once a turn of the host's loop: a device may rest between notes, and more deeply
  // in a long silence while the program waits for input.
  virtual void rest(bool /*waitingForInput*/) {}
  // A key or a click came: a resting device wakes before the program sees it.
  virtual void wake() {}
  // The first picture is up and the program waits: a device slow to open may open.
  virtual void settled() {}
};

}  // namespace qz::frontends
