// Where a real-time front end shows the show: a window, a page's canvas. The live host
// composes the frame and says which of its rows are new; the screen puts them up.
#pragma once

#include <limits>

#include "frontends/common/picture_layout.h"
#include "frontends/common/screen_watch.h"
#include "platform/machine/composite.h"

namespace qz::frontends {

class ShowControls;

class LiveScreen {
 public:
  virtual ~LiveScreen() = default;

  // The shortest time between two presents: the display's refresh.
  virtual double frameInterval() const = 0;
  // Whether a frame goes anywhere now: not while the show is minimised or hidden,
  // unless something else (the presenter's view) still shows it.
  virtual bool takesFrames() const = 0;
  // The screen has lost what it showed (exposed, resized, a new device): it wants to
  // be presented again, changed or not.
  virtual bool stale() const = 0;
  // The whole frame as it is now, of which `rows` are new since the last present.
  virtual void present(const machine::Image& frame, PixelRows rows) = 0;
  // Where the picture lies in the screen's own pixels.
  virtual PictureLayout layout() const = 0;
  // What the screen shows besides the frame, drawn when due (the presenter's view);
  // returns when it must be looked at again.
  virtual double tend(double /*now*/) { return std::numeric_limits<double>::infinity(); }
  // True once the display is gone: the run is to end, and nothing more be drawn.
  virtual bool lost() const { return false; }

  // The presenter's view, where the screen has one: whether it is shown now, showing
  // it again after its close hid it, and its live picture (the show as it goes on, with
  // the presenter's overlays), of which `rows` are new.
  virtual bool hasView() const { return false; }
  virtual bool viewShown() const { return false; }
  virtual void showView() {}
  virtual void presentLive(const machine::Image& /*frame*/, PixelRows /*rows*/) {}
  // The presenter's state may have changed: a screen whose own keys depend on it (the
  // browser's Esc in fullscreen) follows it.
  virtual void controlsChanged(const ShowControls& /*controls*/) {}
};

}  // namespace qz::frontends
