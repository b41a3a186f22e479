// The X connection under the window, watched: a server that goes away (killed, or the
// session it served ended), a connection cut by another client, or the window destroyed
// from outside would otherwise end the process inside Xlib, with the outputs unfinished.
#pragma once

struct SDL_Window;

namespace qz::frontends {

// Takes over Xlib's error handlers, before the video starts: SDL keeps the handler it
// found and puts it back as it closes its connections, and errors still on their way
// are reported then.
void PrepareDisplayWatch();

// Watches the window's connection and the window (each window of the run, when called
// for each); nothing when the window is not on X.
void WatchDisplay(SDL_Window* window);

// The windows are being closed: failed requests on them are no fault any more.
void DisplayClosing();

// True once the connection or the window is gone: the run is to end, and nothing more
// may be drawn or torn down through it. Says so on standard error once.
bool DisplayLost();

}  // namespace qz::frontends
