// The X connection under the window, watched: a server that goes away (killed, or the
// session it served ended), a connection cut by another client, or the window destroyed
// from outside would otherwise end the process inside Xlib, with the outputs unfinished.
#pragma once

struct SDL_Window;

namespace qz::platform {

// Takes over Xlib's fatal handlers for the window's connection, and watches the window
// (each window of the run, when called for each); nothing when the window is not on X.
void WatchDisplay(SDL_Window* window);

// True once the connection or the window is gone: the run is to end, and nothing more
// may be drawn or torn down through it. Says so on standard error once.
bool DisplayLost();

}  // namespace qz::platform
