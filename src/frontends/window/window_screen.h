// The show's screen in SDL2 windows: the presentation window (its renderer chosen for
// the machine it runs on, the frame's texture, partial presents) and, with
// --presenter, the presenter's view beside it, which shows each frame in its live
// picture. Both windows' displays are watched (display_loss).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "frontends/common/host_options.h"
#include "frontends/common/picture_layout.h"
#include "frontends/common/screen_watch.h"
#include "frontends/live/live_screen.h"
#include "frontends/window/presenter_window.h"
#include "frontends/window/surface_put.h"

namespace qz::frontends {

class PresenterContent;

class WindowScreen final : public LiveScreen {
 public:
  // Opens the window at once, and with --presenter the presenter's view beside it.
  // Throws DisplayError (window_placement.h) for a display the desktop does not have,
  // std::runtime_error when there is no display to open it on.
  explicit WindowScreen(const HostOptions& options);
  ~WindowScreen() override;
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  double frameInterval() const override { return refreshInterval_; }
  bool takesFrames() const override { return visible() || view_ != nullptr; }
  bool stale() const override { return wholeWindow_ && visible(); }
  void present(const machine::Image& frame, PixelRows rows) override;
  PictureLayout layout() const override;
  double tend(double now) override;
  bool lost() const override;
  bool hasView() const override { return view_ != nullptr; }
  bool viewShown() const override { return view_ && view_->shown(); }
  void showView() override;
  void presentLive(const machine::Image& frame, PixelRows rows) override;
  // The view's close: it is hidden, and the show runs on.
  void hideView();

  SDL_Window* window() const { return window_; }
  // With --presenter: the presenter's view, else null.
  PresenterWindow* view() const { return view_.get(); }
  bool isView(std::uint32_t windowID) const { return view_ && windowID == view_->id(); }
  // Until attached the view stays black.
  void attachView(PresenterContent* content);

  // Each window has its own fullscreen: that of the window an event came to.
  bool fullscreenOf(std::uint32_t windowID) const;
  void setFullscreenOf(std::uint32_t windowID, bool on);
  // With the view on another display, each window goes to the other's; false when
  // there is nothing to swap (one display, no view).
  bool swapDisplays();
  // The presentation window's own events: its pixels lost, its device reset.
  void windowEvent(const SDL_WindowEvent& event);
  void deviceReset();

  // Output pixels per window coordinate (more than 1 on a high-density display).
  void outputScale(double& sx, double& sy) const;
  GraphicsPoint graphicsAt(int windowX, int windowY) const;

 private:
  void open(const HostOptions& options);
  bool visible() const;
  bool fullscreen() const;
  void setFullscreen(bool on);
  void draw();
  void drawWhole(const PictureLayout& l);

  bool smooth_;
  Aspect aspect_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;
  SDL_Texture* stage_ = nullptr;
  Size stageSize_;
  int maxTexture_ = 0;
  std::string rendererName_;
  bool targetsSupported_ = false;
  double refreshInterval_ = 1.0 / 60;

  // What of the frame the texture holds and the window has yet to show: at a prompt
  // only the clock's row changes, once a second.
  bool textureLost_ = true;
  PixelRows drawRows_;
  // The window's pixels are lost (exposed, resized, a new device) or never drawn.
  bool wholeWindow_ = true;
  Size drawnOutput_;
  PictureLayout drawnLayout_;
  std::uint64_t frames_ = 0, presents_ = 0;
  // The software renderer's bands, put without waiting for the X server.
  std::unique_ptr<SurfacePut> put_;

  std::unique_ptr<PresenterWindow> view_;
};

}  // namespace qz::frontends
