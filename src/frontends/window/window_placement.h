// Where the windows open: the presentation, and with --presenter the presenter's view.
// Two displays: the presentation fills the second and the view the first; one display:
// both are windows side by side.
#pragma once

#include <stdexcept>
#include <vector>

#include "frontends/common/host_options.h"
#include "frontends/common/picture_layout.h"

namespace qz::frontends {

// A display that the desktop does not have: the presenter's to mend, like an option.
class DisplayError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowPlacement {
  int display = 0;  // the presentation's
  bool fullscreen = false;
  Rect window;  // in desktop coordinates
  int presenterDisplay = 0;
  bool presenterFullscreen = false;
  Rect presenterWindow;  // empty without --presenter
};

// The presenter's view as a window of its own: its size at 1280 x 800 and the least
// it is made beside a presentation that leaves it little room.
inline constexpr Size kPresenterWindow{1280, 800};
inline constexpr int kPresenterWindowLeast = 640;

// `usable`: each display's usable bounds, as the desktop counts them; `presentation`:
// the presentation window's size. Throws DisplayError for --display or
// --presenter-display past the last display.
WindowPlacement PlaceWindows(const std::vector<Rect>& usable, const HostOptions& options,
                             Size presentation);

}  // namespace qz::frontends
