// The beeper's notes on the program's timeline (seconds since start).
#pragma once

namespace qz::machine {

struct Note {
  double start;      // seconds on the timeline
  double duration;   // seconds
  double frequency;  // Hz
};

inline constexpr double kTicksPerSecond = 18.2;
inline constexpr double kBeepFrequency = 2000.0;
inline constexpr double kBeepSeconds = 0.1;

class Beeper {
 public:
  // The notes themselves go to whoever records them; the machine only knows when the
  // beeper falls silent.
  void play(const Note& note) {
    if (note.start + note.duration > busyUntil_) busyUntil_ = note.start + note.duration;
  }
  // When the tone operation's last note ends: the next tone waits for it.
  double toneBusyUntil() const { return toneBusyUntil_; }
  void setToneBusyUntil(double t) { toneBusyUntil_ = t; }
  // When the last note of any kind ends.
  double busyUntil() const { return busyUntil_; }
  // The same notes on a timeline that runs `by` seconds later.
  void moveTimeline(double by) {
    busyUntil_ += by;
    toneBusyUntil_ += by;
  }

 private:
  double busyUntil_ = 0;
  double toneBusyUntil_ = 0;
};

}  // namespace qz::machine
