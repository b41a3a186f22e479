#include "frontends/window/window_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/window/display_loss.h"
#include "frontends/window/display_move.h"
#include "frontends/window/window_placement.h"

namespace qz::frontends {

namespace {

constexpr const char* kTitle = "QZ観光案内システム";
constexpr double kDefaultRefresh = 60.0;

static_assert(sizeof(machine::Rgb) == 3, "the frame goes to the texture as packed RGB");

// Without a GPU device node, OpenGL could only be drawn by the processor; not even
// trying spares loading a whole compiler for it.
bool MayHaveGraphicsHardware() {
#ifdef __linux__
  std::error_code error;
  return std::filesystem::exists("/dev/dri", error) ||
         std::filesystem::exists("/dev/nvidia0", error);
#else
  return true;
#endif
}

// An OpenGL renderer whose driver is a software rasteriser.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::string_view(info.name).find("opengl") == std::string_view::npos)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string_view driver(reinterpret_cast<const char*>(name));
  for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (driver.find(software) != std::string_view::npos) return true;
  return false;
}

}  // namespace

WindowScreen::WindowScreen(const HostOptions& options)
    : smooth_(options.smooth), aspect_(options.aspect) {
  open(options);
}

void WindowScreen::open(const HostOptions& options) {
  SDL_SetHint(SDL_HINT_APP_NAME, "qzpresent");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");  // the presenter may look away
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // SIGINT and SIGTERM are the program's own (status 130 and 143), not a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  PrepareDisplayWatch();
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  videoStarted_ = true;
  // Without a display SDL falls back on drivers that draw nowhere; only a user who
  // names one of those gets it.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if ((named == nullptr || *named == '\0') &&
      (driver == "offscreen" || driver == "dummy" || driver == "evdev"))
    throw std::runtime_error("cannot open a window: there is no display to show it on");

  std::vector<Rect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) SDL_GetDisplayBounds(i, &bounds);
    displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
  }
  // Throws for a display that is not there, before any window opens.
  const int display = PlaceWindows(displays, options, PictureAtFactor(1, options.aspect)).display;

  // The window at the asked scale, smaller where the desktop is smaller.
  int scale = std::max(1, options.scale);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    while (scale > 1 && (PictureAtFactor(scale, options.aspect).w > usable.w ||
                         PictureAtFactor(scale, options.aspect).h > usable.h))
      --scale;
    if (scale != options.scale && !options.fullscreen)
      std::cerr << "qzpresent: --scale=" << options.scale << " does not fit the screen ("
                << usable.w << "x" << usable.h << " usable); using --scale=" << scale << '\n';
  }
  const Size size = PictureAtFactor(scale, options.aspect);
  const WindowPlacement place = PlaceWindows(displays, options, size);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Centred by SDL unless it shares its display with the presenter's view.
  const bool besideView = options.presenter && !place.presenterFullscreen;
  const int x = besideView ? place.window.x : SDL_WINDOWPOS_CENTERED_DISPLAY(place.display);
  const int y = besideView ? place.window.y : SDL_WINDOWPOS_CENTERED_DISPLAY(place.display);
  window_ = SDL_CreateWindow(kTitle, x, y, size.w, size.h, flags);
  if (window_ == nullptr)
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, machine::kScreenWidth / 2, machine::kScreenHeight / 2);
  WatchDisplay(window_);

  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (chosen || MayHaveGraphicsHardware())
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  else
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (renderer_ != nullptr && !chosen && RasterisesInSoftware(renderer_)) {
    // OpenGL drawn by the processor (virtual machines, remote and virtual displays)
    // costs more than SDL's own software drawing, and offers no real vsync either.
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr)
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    rendererName_ = info.name;
  }
  targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  if (rendererName_ == "software") put_ = std::make_unique<SurfacePut>(window_);

  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                             machine::kScreenWidth, machine::kScreenHeight);
  if (frame_ == nullptr)
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);

  refreshInterval_ = 1.0 / kDefaultRefresh;
  SDL_DisplayMode mode{};
  const int shownOn = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(shownOn < 0 ? 0 : shownOn, &mode) == 0 && mode.refresh_rate > 0)
    refreshInterval_ = 1.0 / mode.refresh_rate;

  if (options.presenter)
    view_ = std::make_unique<PresenterWindow>(place.presenterWindow, place.presenterFullscreen,
                                              rendererName_ == "software", refreshInterval_);
  if (view_) WatchDisplay(SDL_GetWindowFromID(view_->id()));

  // Black until the program draws, rather than whatever the window had.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

WindowScreen::~WindowScreen() {
  if (std::getenv("QZ_WINDOW_STATS") != nullptr) {
    std::fprintf(stderr, "qzpresent: window: %llu frames composed, %llu presented (%s)\n",
                 static_cast<unsigned long long>(frames_),
                 static_cast<unsigned long long>(presents_), rendererName_.c_str());
    if (view_)
      std::fprintf(stderr, "qzpresent: presenter's view: %llu drawn, %llu presented\n",
                   static_cast<unsigned long long>(view_->draws()),
                   static_cast<unsigned long long>(view_->presents()));
  }
  // A lost display takes the windows with it; SDL's teardown would only talk to it.
  if (DisplayLost()) {
    (void)view_.release();
    return;
  }
  DisplayClosing();
  view_.reset();
  put_.reset();
  if (stage_ != nullptr) SDL_DestroyTexture(stage_);
  if (frame_ != nullptr) SDL_DestroyTexture(frame_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_Quit();
}

bool WindowScreen::lost() const { return DisplayLost(); }

void WindowScreen::attachView(PresenterContent* content) {
  if (view_) view_->attach(content);
}

double WindowScreen::tend(double now) { return view_ ? view_->update(now) : LiveScreen::tend(now); }

// ---- Presenting --------------------------------------------------------------------

bool WindowScreen::visible() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

PictureLayout WindowScreen::layout() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Fullscreen fills the screen: sharp whole factors up, then linear down to it.
  return LayoutPicture({w, h}, aspect_, smooth_ || fullscreen());
}

// Minimised, the window still takes frames for the view's live picture; its own draw
// waits until it is shown again, whole.
void WindowScreen::present(const machine::Image& frame, PixelRows rows) {
  if (textureLost_) rows = PixelRows::Whole();
  textureLost_ = false;
  if (!rows.empty()) {
    const SDL_Rect band{0, rows.top, machine::kScreenWidth, rows.bottom - rows.top};
    SDL_UpdateTexture(frame_, &band, frame.pixels.data() + rows.top * machine::kScreenWidth,
                      machine::kScreenWidth * static_cast<int>(sizeof(machine::Rgb)));
  }
  drawRows_.add(rows.top, rows.bottom);
  ++frames_;
  if (!visible()) return;
  draw();
  ++presents_;
}

void WindowScreen::presentLive(const machine::Image& frame, PixelRows rows) {
  if (view_) view_->live(frame, rows.top, rows.bottom);
}

void WindowScreen::showView() {
  if (view_) view_->setShown(true);
}

void WindowScreen::hideView() {
  if (view_) view_->setShown(false);
}

void WindowScreen::draw() {
  const PictureLayout l = layout();
  Size output;
  SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
  // SDL's software renderer draws into the window's surface, which keeps what it
  // shows between presents: a band of rows drawn and presented alone costs that
  // band, not the window. A whole-factor layout maps the band onto whole output rows.
  const bool band = !wholeWindow_ && rendererName_ == "software" && l.direct() &&
                    output == drawnOutput_ && l.picture == drawnLayout_.picture &&
                    drawnLayout_.direct();
  if (band) {
    if (drawRows_.empty()) return;
    const SDL_Rect src{0, drawRows_.top, machine::kScreenWidth, drawRows_.bottom - drawRows_.top};
    const Rect rows = PictureRowsInOutput(l.picture, drawRows_.top, drawRows_.bottom);
    const SDL_Rect dst{rows.x, rows.y, rows.w, rows.h};
    SDL_RenderCopy(renderer_, frame_, &src, &dst);
    SDL_RenderFlush(renderer_);
    if (!put_ || !put_->put({&dst, 1})) SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
    drawRows_ = {};
    return;
  }
  drawWhole(l);
  wholeWindow_ = false;
  drawRows_ = {};
  drawnOutput_ = output;
  drawnLayout_ = l;
}

void WindowScreen::drawWhole(const PictureLayout& l) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{l.picture.x, l.picture.y, l.picture.w, l.picture.h};
  const bool staged = !l.direct() && targetsSupported_ &&
                      (maxTexture_ == 0 || std::max(l.stage.w, l.stage.h) <= maxTexture_);
  if (staged && !(stageSize_ == l.stage && stage_ != nullptr)) {
    if (stage_ != nullptr) SDL_DestroyTexture(stage_);
    stage_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                               l.stage.w, l.stage.h);
    stageSize_ = l.stage;
    if (stage_ != nullptr) SDL_SetTextureScaleMode(stage_, SDL_ScaleModeLinear);
  }
  if (staged && stage_ != nullptr) {
    // Whole factors nearest-neighbour, then the last, fractional step linear: sharp
    // edges at any size, without pixels of uneven width.
    SDL_SetRenderTarget(renderer_, stage_);
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, stage_, nullptr, &dst);
  } else {
    SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
  if (put_) put_->forget();
}

// ---- The windows' own state --------------------------------------------------------

void WindowScreen::windowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      wholeWindow_ = true;
      break;
    default:
      break;
  }
}

void WindowScreen::deviceReset() { textureLost_ = wholeWindow_ = true; }

bool WindowScreen::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowScreen::setFullscreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  wholeWindow_ = true;
}

bool WindowScreen::fullscreenOf(std::uint32_t windowID) const {
  return isView(windowID) ? view_->fullscreen() : fullscreen();
}

void WindowScreen::setFullscreenOf(std::uint32_t windowID, bool on) {
  if (isView(windowID))
    view_->setFullscreen(on);
  else
    setFullscreen(on);
}

// On one display there is nothing to swap.
bool WindowScreen::swapDisplays() {
  if (!view_) return false;
  SDL_Window* view = SDL_GetWindowFromID(view_->id());
  const int show = SDL_GetWindowDisplayIndex(window_);
  const int shown = SDL_GetWindowDisplayIndex(view);
  if (view == nullptr || show < 0 || shown < 0 || show == shown) return false;
  const std::pair<SDL_Window*, int> moves[] = {{window_, shown}, {view, show}};
  MoveToDisplays(moves);
  wholeWindow_ = true;
  return true;
}

void WindowScreen::outputScale(double& sx, double& sy) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  sx = ww > 0 ? static_cast<double>(ow) / ww : 1.0;
  sy = wh > 0 ? static_cast<double>(oh) / wh : 1.0;
}

GraphicsPoint WindowScreen::graphicsAt(int windowX, int windowY) const {
  double sx = 1, sy = 1;
  outputScale(sx, sy);
  return ToGraphics(layout().picture, (windowX + 0.5) * sx, (windowY + 0.5) * sy);
}

}  // namespace qz::frontends
