#include "frontends/window/display_move.h"

#include <algorithm>
#include <vector>

namespace qz::frontends {
namespace {

constexpr Uint32 kSettleMs = 200;

bool OnDisplay(SDL_Window* window, int display) {
  return SDL_GetWindowDisplayIndex(window) == display;
}

}  // namespace

// A window manager fills the monitor a window is on, and moves it only once it is out
// of fullscreen: out, moved, seen there, and back in.
void MoveToDisplays(std::span<const std::pair<SDL_Window*, int>> moves) {
  std::vector<bool> fullscreen;
  for (const auto& [window, display] : moves) {
    fullscreen.push_back((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0);
    if (fullscreen.back()) SDL_SetWindowFullscreen(window, 0);
  }
  for (const auto& [window, display] : moves) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      if (w > usable.w || h > usable.h)
        SDL_SetWindowSize(window, std::min(w, usable.w), std::min(h, usable.h));
    }
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  const Uint32 end = SDL_GetTicks() + kSettleMs;
  const auto settled = [&moves] {
    return std::all_of(moves.begin(), moves.end(),
                       [](const auto& m) { return OnDisplay(m.first, m.second); });
  };
  while (!settled() && SDL_GetTicks() < end) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
  for (std::size_t i = 0; i < moves.size(); ++i)
    if (fullscreen[i]) SDL_SetWindowFullscreen(moves[i].first, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace qz::frontends
