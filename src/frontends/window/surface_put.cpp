#include "frontends/window/surface_put.h"

#include <SDL_syswm.h>

#include <algorithm>

#include "frontends/window/display_loss.h"

#if defined(QZ_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace qz::frontends {

SurfacePut::SurfacePut(SDL_Window* window) : window_(window) {
#if defined(QZ_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return;
  // SDL's surface has the window's visual, 32 bits a pixel: other depths are left to it.
  if (attributes.depth != 24 && attributes.depth != 32) return;
  display_ = display;
  drawable_ = info.info.x11.window;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  gc_ = XCreateGC(display, drawable_, 0, nullptr);
#endif
}

SurfacePut::~SurfacePut() {
#if defined(QZ_HAVE_X11)
  // A lost display's connection takes its resources with it.
  if (gc_ != nullptr && !DisplayLost())
    XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
#endif
}

bool SurfacePut::put(std::span<const SDL_Rect> rects) {
#if defined(QZ_HAVE_X11)
  if (gc_ == nullptr) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
  auto* display = static_cast<Display*>(display_);
  XImage* image =
      XCreateImage(display, static_cast<Visual*>(visual_), depth_, ZPixmap, 0,
                   static_cast<char*>(surface->pixels), surface->w, surface->h, 32, surface->pitch);
  if (image == nullptr) return false;
  // The surface's pixels are in this machine's byte order, as SDL's own image says.
  image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  const int width = surface->w, height = surface->h;
  const auto row = [&](int y) {
    return reinterpret_cast<const std::uint32_t*>(
        static_cast<const unsigned char*>(surface->pixels) +
        static_cast<std::size_t>(y) * surface->pitch);
  };
  const bool known = known_ && shownWidth_ == width && shownHeight_ == height;
  for (const SDL_Rect& r : rects) {
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    if (x0 >= x1 || y0 >= y1) continue;
    if (known) {
      // The box of the pixels that differ from what the server has.
      int left = x1, right = x0, top = y1, bottom = y0;
      for (int y = y0; y < y1; ++y) {
        const std::uint32_t* now = row(y);
        const std::uint32_t* was = shown_.data() + static_cast<std::size_t>(y) * width;
        int x = x0;
        while (x < x1 && now[x] == was[x]) ++x;
        if (x == x1) continue;
        int last = x1 - 1;
        while (now[last] == was[last]) --last;
        left = std::min(left, x), right = std::max(right, last + 1);
        top = std::min(top, y), bottom = y + 1;
      }
      if (left >= right) continue;
      x0 = left, x1 = right, y0 = top, y1 = bottom;
      for (int y = y0; y < y1; ++y)
        std::copy(row(y) + x0, row(y) + x1,
                  shown_.begin() + static_cast<std::ptrdiff_t>(y) * width + x0);
    }
    XPutImage(display, drawable_, static_cast<GC>(gc_), image, x0, y0, x0, y0, x1 - x0, y1 - y0);
  }
  if (!known) {
    // Everywhere else the server has what SDL put there last, which is the surface now.
    shown_.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      std::copy(row(y), row(y) + width, shown_.begin() + static_cast<std::ptrdiff_t>(y) * width);
    shownWidth_ = width, shownHeight_ = height;
    known_ = true;
  }
  image->data = nullptr;  // the surface's, not the image's to free
  XDestroyImage(image);
  XFlush(display);
  return true;
#else
  (void)rects;
  return false;
#endif
}

}  // namespace qz::frontends
