// Windows sent to other displays of the desktop, as the presenter swaps the show and the
// presenter's view between the laptop's screen and the projector.
#pragma once

#include <SDL.h>

#include <span>
#include <utility>

namespace qz::frontends {

// Each window centred on its display and no larger than it; fullscreen there when it
// was fullscreen. Waits (a fifth of a second at most) for the window manager to have
// moved them before they fill their new displays.
void MoveToDisplays(std::span<const std::pair<SDL_Window*, int>> moves);

}  // namespace qz::frontends
