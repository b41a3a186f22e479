// A front end: the host that supplies time, input, presentation and sound.
#pragma once

#include "platform/machine/beeper.h"

namespace qz::runtime {

class Host {
 public:
  virtual ~Host() = default;
  // Seconds on this front end's timeline since the program started.
  virtual double now() const = 0;
  // An emulated timeline moves only through advance, to exactly `until`; a real one
  // runs on by itself.
  virtual bool emulated() const { return false; }
  // Lets time pass until `until` on the timeline, carrying the host's input into the
  // machine and presenting the screen if it changed. With wakeOnInput it may return
  // earlier when input arrived. Throws ProgramExit when the host ends the run.
  virtual void advance(double until, bool wakeOnInput) = 0;
  // A note that the beeper starts now, or, for a tone that waited, where the previous
  // tone ends.
  virtual void playNote(const machine::Note& /*note*/) {}
  // When, on the timeline, the next tone is due after the notes played so far: the
  // tone waits for this. A front end with an audio device answers by the device's
  // clock, early enough to queue the next note in time; the program's own reckoning is
  // the default.
  virtual double soundEndsAt(double reckoned) { return reckoned; }
  // After a run that ends with its message on the screen (as DOS leaves the screen
  // when a program ends): keeps showing it until a key, a click or the window's close.
  virtual void holdScreen() {}
};

}  // namespace qz::runtime
