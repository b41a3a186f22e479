// A real-time front end's keyboard and mouse: its events carried into the show's
// controls and the machine's mouse, and the waits that its events may end.
#pragma once

#include <functional>

#include "frontends/common/held_buttons.h"
#include "frontends/controls/show_controls.h"
#include "platform/machine/mouse_driver.h"

namespace qz::frontends {

// What the events go to: a key to the show's controls first, which pass on what is
// the program's; the pointer and the buttons to the controls while they hold the
// picture (the overview), else to the machine's mouse.
struct InputTargets {
  ShowControls& controls;
  machine::MouseDriver& mouse;
  HeldButtons& buttons;
  std::function<double()> now;
};

class LiveInput {
 public:
  virtual ~LiveInput() = default;

  // Carries the events that came; true when a key or a button was among them. Throws
  // ProgramExit when the user closed the show.
  virtual bool pump(InputTargets& to) = 0;
  // Sleeps until `wake` on the host's clock or until an event comes, which it carries
  // in (true when a key or a button). `exact`: a timed wait that no input ends, kept
  // to the millisecond.
  virtual bool waitUntil(double wake, bool exact, InputTargets& to) = 0;
  // The program moved its pointer to graphics pixel (x, y): the host's own pointer
  // follows where the device lets it.
  virtual void followProgramPointer(int /*x*/, int /*y*/, double /*now*/) {}
  // Whether the host's pointer may give way to the one the program draws.
  virtual void yieldPointer(bool /*programShowsOne*/, double /*now*/) {}
  // When the device next changes something by itself (the host's pointer hides).
  virtual double nextChange(double /*now*/) const { return 1e300; }
  // As the host returns to the program: a device whose own loop must run now and then
  // (the browser's) gets its turn.
  virtual void returning(double /*now*/) {}
};

}  // namespace qz::frontends
