#include "frontends/window/presenter_window.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qz::frontends {
namespace {

constexpr const char* kTitle = "QZ観光案内システム: presenter's view";
constexpr double kNever = std::numeric_limits<double>::infinity();
// How long the clocks may wait for the presentation's next frame after their second:
// the program looks at its clock twice a second, and its frame then brings the view's
// clocks along in the same redraw, turning over with the one on the screen.
constexpr double kClockGrace = 0.6;

// Textures in the window's own 0x00RRGGBB: drawing them is a copy, not a conversion.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_RGB888;

// Only the rows [top, bottom) of the picture: at a prompt, the clock's.
void Upload(SDL_Texture* texture, const machine::Image& image, int top, int bottom) {
  if (top >= bottom) return;
  const SDL_Rect band{0, top, image.width, bottom - top};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, &band, &pixels, &pitch) != 0) return;
  for (int y = top; y < bottom; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(pixels) + (y - top) * pitch);
    const machine::Rgb* from = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x)
      row[x] = (std::uint32_t{from[x].r} << 16) | (std::uint32_t{from[x].g} << 8) | from[x].b;
  }
  SDL_UnlockTexture(texture);
}

}  // namespace

PresenterWindow::PresenterWindow(const Rect& bounds, bool fullscreen, bool software,
                                 double frameInterval)
    : frameInterval_(frameInterval) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, bounds.x, bounds.y, bounds.w, bounds.h, flags);
  if (window_ == nullptr)
    throw std::runtime_error(std::string("cannot open the presenter's view: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, machine::kScreenWidth / 2, machine::kScreenHeight / 2);
  id_ = SDL_GetWindowID(window_);
  if (!software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr)
    throw std::runtime_error(std::string("cannot draw the presenter's view: ") + SDL_GetError());
  SDL_RendererInfo info{};
  software_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && std::string_view(info.name) == "software";
  if (software_) put_ = std::make_unique<SurfacePut>(window_);
  // Waiting for the display's refresh here would halve the presentation's frames: the
  // view is shown when it changes, the presentation's own present keeps the pace.
  SDL_RenderSetVSync(renderer_, 0);
  live_ = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, machine::kScreenWidth,
                            machine::kScreenHeight);
  if (live_ == nullptr)
    throw std::runtime_error(std::string("cannot draw the presenter's view: ") + SDL_GetError());
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

PresenterWindow::~PresenterWindow() {
  if (view_ != nullptr) SDL_DestroyTexture(view_);
  if (stage_ != nullptr) SDL_DestroyTexture(stage_);
  if (live_ != nullptr) SDL_DestroyTexture(live_);
  put_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void PresenterWindow::attach(PresenterContent* content) {
  content_ = content;
  viewNeeded_ = wholeNeeded_ = true;
}

void PresenterWindow::live(const machine::Image& frame, int top, int bottom) {
  // The texture starts with nothing in it: the first frame goes in whole.
  if (!hasLive_) top = 0, bottom = frame.height;
  Upload(live_, frame, top, bottom);
  hasLive_ = liveNeeded_ = true;
}

void PresenterWindow::windowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      viewNeeded_ = wholeNeeded_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      presentNeeded_ = wholeNeeded_ = true;
      break;
    default:
      break;
  }
}

bool PresenterWindow::visible() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

Size PresenterWindow::outputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

double PresenterWindow::update(double now) {
  if (content_ == nullptr || !visible() || !hasLive_) return kNever;
  if (content_->version() != shownVersion_) viewNeeded_ = wholeNeeded_ = true;
  const bool idle = !viewNeeded_ && !liveNeeded_ && !presentNeeded_;
  if (idle && now < tickAt_ + kClockGrace) return tickAt_ + kClockGrace;
  if (now >= tickAt_) viewNeeded_ = true;
  // At most a frame of the presentation's apart: the live picture moves with it.
  const double allowed = lastPresent_ + frameInterval_ * 0.9;
  if (now < allowed) return allowed;

  const Size size = outputSize();
  if (size.w <= 0 || size.h <= 0) return kNever;
  const bool clocks = viewNeeded_;
  if (viewNeeded_) {
    if (view_ == nullptr || !(viewSize_ == size)) {
      wholeNeeded_ = true;
      if (view_ != nullptr) SDL_DestroyTexture(view_);
      view_ = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, size.w, size.h);
      viewSize_ = size;
    }
    shownVersion_ = content_->version();
    void* pixels = nullptr;
    int pitch = 0;
    // The second turning over redraws the clocks' rows only.
    const Rect c = content_->clocksArea(size.w, size.h);
    const SDL_Rect band{c.x, c.y, c.w, c.h};
    const bool whole = wholeNeeded_ || c.w <= 0 || c.h <= 0;
    if (view_ != nullptr && SDL_LockTexture(view_, whole ? nullptr : &band, &pixels, &pitch) == 0) {
      auto* xrgb = static_cast<std::uint32_t*>(pixels);
      if (whole)
        content_->draw(xrgb, pitch, size.w, size.h, now);
      else
        content_->drawClocks(xrgb, pitch, size.w, size.h, now);
      SDL_UnlockTexture(view_);
    }
    tickAt_ = content_->nextTick(now);
    ++draws_;
  }
  viewNeeded_ = liveNeeded_ = false;
  if (software_ && !wholeNeeded_ && !presentNeeded_)
    presentParts(clocks);
  else
    present();
  lastPresent_ = now;
  // The next second's redraw comes with the presentation's frame, or at the latest
  // when the grace is over: no wake-up on the second itself.
  return tickAt_ + kClockGrace;
}

void PresenterWindow::present() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (view_ != nullptr) SDL_RenderCopy(renderer_, view_, nullptr, nullptr);
  const Rect r = content_->livePicture(viewSize_.w, viewSize_.h);
  copyLive({r.x, r.y, r.w, r.h});
  SDL_RenderPresent(renderer_);
  if (put_) put_->forget();
  presentNeeded_ = wholeNeeded_ = false;
  ++presents_;
}

// The live picture and, when they were drawn again, the clocks above the pictures.
void PresenterWindow::presentParts(bool clocks) {
  const Rect r = content_->livePicture(viewSize_.w, viewSize_.h);
  const Rect c = content_->clocksArea(viewSize_.w, viewSize_.h);
  SDL_Rect parts[2] = {{r.x, r.y, r.w, r.h}, {c.x, c.y, c.w, c.h}};
  if (clocks) SDL_RenderCopy(renderer_, view_, &parts[1], &parts[1]);
  copyLive(parts[0]);
  SDL_RenderFlush(renderer_);
  const int count = clocks ? 2 : 1;
  if (!put_ || !put_->put({parts, static_cast<std::size_t>(count)}))
    SDL_UpdateWindowSurfaceRects(window_, parts, count);
  ++presents_;
}

// The live picture at any size as the view draws its next picture: whole factors
// nearest-neighbour, the last, fractional step linear.
void PresenterWindow::copyLive(const SDL_Rect& dst) {
  if (dst.w <= 0 || dst.h <= 0) return;
  const int fx = (dst.w + machine::kScreenWidth - 1) / machine::kScreenWidth;
  const int fy = (dst.h + machine::kScreenHeight - 1) / machine::kScreenHeight;
  const bool whole = dst.w == fx * machine::kScreenWidth && dst.h == fy * machine::kScreenHeight;
  const Size stage{fx * machine::kScreenWidth, fy * machine::kScreenHeight};
  if (!whole && (fx > 1 || fy > 1) && targets_ && !(stage_ != nullptr && stageSize_ == stage)) {
    if (stage_ != nullptr) SDL_DestroyTexture(stage_);
    stage_ = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_TARGET, stage.w, stage.h);
    stageSize_ = stage;
    if (stage_ != nullptr) SDL_SetTextureScaleMode(stage_, SDL_ScaleModeLinear);
  }
  if (whole || ((fx > 1 || fy > 1) && stage_ != nullptr && stageSize_ == stage &&
                SDL_SetRenderTarget(renderer_, stage_) == 0)) {
    SDL_SetTextureScaleMode(live_, SDL_ScaleModeNearest);
    if (whole) {
      SDL_RenderCopy(renderer_, live_, nullptr, &dst);
      return;
    }
    SDL_RenderCopy(renderer_, live_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, stage_, nullptr, &dst);
    return;
  }
  // Smaller than the screen itself (or no stage to be had): as the view draws its
  // next picture then, nearest-neighbour.
  SDL_SetTextureScaleMode(live_, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, live_, nullptr, &dst);
}

bool PresenterWindow::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void PresenterWindow::setFullscreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  viewNeeded_ = wholeNeeded_ = true;
}

bool PresenterWindow::shown() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) == 0;
}

void PresenterWindow::setShown(bool on) {
  if (on) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
  viewNeeded_ = wholeNeeded_ = true;
}

std::optional<GraphicsPoint> PresenterWindow::graphicsAt(int windowX, int windowY) const {
  if (content_ == nullptr) return std::nullopt;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Size out = outputSize();
  const double px = (windowX + 0.5) * (ww > 0 ? double(out.w) / ww : 1.0);
  const double py = (windowY + 0.5) * (wh > 0 ? double(out.h) / wh : 1.0);
  const Rect r = content_->livePicture(out.w, out.h);
  if (!r.contains(px, py)) return std::nullopt;
  return ToGraphics(r, px, py);
}

}  // namespace qz::frontends
