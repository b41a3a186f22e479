// Rectangles of a window's surface (where SDL's software renderer draws) sent to the X
// server without waiting for its answer. SDL's own update waits for a reply after
// every present (XSync): at a prompt, where the clock's row is all that changes once a
// second, that wait is a second wake-up of its own, one more for each window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qz::frontends {

class SurfacePut {
 public:
  // Nothing to do (put() says false) when the window is not on X.
  explicit SurfacePut(SDL_Window* window);
  ~SurfacePut();
  SurfacePut(const SurfacePut&) = delete;
  SurfacePut& operator=(const SurfacePut&) = delete;

  // The surface's pixels in these rectangles onto the window, the request written out
  // but not waited for; false when it could not (the caller uses SDL's own update).
  // Only what differs from what was put before goes: at a prompt, the clock's digits.
  bool put(std::span<const SDL_Rect> rects);
  // SDL updated the whole window itself: what the server shows is the surface as it
  // is now, not what was put before.
  void forget() { known_ = false; }

 private:
  SDL_Window* window_;
  void* display_ = nullptr;  // Display*
  unsigned long drawable_ = 0;
  void* gc_ = nullptr;      // GC
  void* visual_ = nullptr;  // Visual*
  int depth_ = 0;
  // The surface as the server has it, once known.
  std::vector<std::uint32_t> shown_;
  int shownWidth_ = 0, shownHeight_ = 0;
  bool known_ = false;
};

}  // namespace qz::frontends
