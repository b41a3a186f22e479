// The presenter's view in a window of its own, beside the presentation window: the
// view's owner draws it whole when the step or the clocks change; the presentation's
// frames go into its live picture alone. It redraws only when something on it changed,
// and no more often than the presentation shows frames.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "frontends/common/picture_layout.h"
#include "frontends/common/presenter_content.h"
#include "frontends/window/surface_put.h"
#include "platform/machine/composite.h"

namespace qz::frontends {

class PresenterWindow {
 public:
  // Opens at `bounds` (desktop coordinates), or desktop-fullscreen on the display
  // under them. `software`: draw without the graphics hardware, as the presentation
  // does. Throws std::runtime_error when the window cannot be opened.
  PresenterWindow(const Rect& bounds, bool fullscreen, bool software, double frameInterval);
  ~PresenterWindow();
  PresenterWindow(const PresenterWindow&) = delete;
  PresenterWindow& operator=(const PresenterWindow&) = delete;

  std::uint32_t id() const { return id_; }
  // Until then the view stays black.
  void attach(PresenterContent* content);

  // The frame the presentation window shows now, of which the rows [top, bottom) are
  // new (all of them by default).
  void live(const machine::Image& frame, int top = 0, int bottom = machine::kScreenHeight);
  void windowEvent(const SDL_WindowEvent& event);
  // Draws what changed, when it may; returns when it must be looked at again.
  double update(double now);

  bool fullscreen() const;
  void setFullscreen(bool on);
  // Hidden on its close, shown again on the presenter's asking.
  bool shown() const;
  void setShown(bool on);
  // The graphics pixel under a point of the window, when it is on the live picture.
  std::optional<GraphicsPoint> graphicsAt(int windowX, int windowY) const;

  std::uint64_t draws() const { return draws_; }
  std::uint64_t presents() const { return presents_; }

 private:
  bool visible() const;
  Size outputSize() const;
  void present();
  void presentParts(bool clocks);
  void copyLive(const SDL_Rect& dst);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* view_ = nullptr;  // the view as its owner drew it
  Size viewSize_;
  SDL_Texture* live_ = nullptr;  // the presentation's frame
  SDL_Texture* stage_ = nullptr;  // it at whole factors, on its way to the live picture's size
  Size stageSize_;
  bool targets_ = false;
  std::uint32_t id_ = 0;
  double frameInterval_;

  PresenterContent* content_ = nullptr;
  bool hasLive_ = false;
  std::uint64_t shownVersion_ = 0;
  double tickAt_ = 0;
  double lastPresent_ = -1;
  bool viewNeeded_ = true;
  bool liveNeeded_ = false;
  bool presentNeeded_ = true;
  // SDL's software renderer keeps the window's pixels between presents: when only the
  // clocks and the live picture changed, only those parts are drawn and presented.
  bool software_ = false;
  bool wholeNeeded_ = true;
  std::unique_ptr<SurfacePut> put_;  // those parts, without waiting for the X server
  std::uint64_t draws_ = 0, presents_ = 0;
};

}  // namespace qz::frontends
