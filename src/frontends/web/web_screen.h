// The page's canvas as the live host's screen: each frame's changed rows go to
// qz_web.js, with whether the page's pointer gives way to the program's and the step it
// shows.
#pragma once

#include "frontends/common/host_options.h"
#include "frontends/live/live_screen.h"

namespace qz::machine {
class MouseDriver;
}  // namespace qz::machine

namespace qz::frontends {

class WebScreen final : public LiveScreen {
 public:
  WebScreen(const HostOptions& options, const machine::MouseDriver& mouse);

  double frameInterval() const override;
  bool takesFrames() const override { return true; }
  bool stale() const override { return false; }
  void present(const machine::Image& frame, PixelRows rows) override;
  // The page maps its pointer onto the picture itself: the frame as it is.
  PictureLayout layout() const override;
  // While the presenter takes Esc (a blank, the overview, a step number typed), the
  // browser's own fullscreen exit is held back so that the key reaches the page.
  void controlsChanged(const ShowControls& controls) override;

  // A step has begun: the next frame is marked with its number for whoever watches.
  void markStep(int step) { stepToMark_ = step; }

 private:
  const machine::MouseDriver& mouse_;
  int stepToMark_ = 0;
  bool escapeTaken_ = false;
};

}  // namespace qz::frontends
