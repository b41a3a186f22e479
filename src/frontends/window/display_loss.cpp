#include "frontends/window/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#if defined(QZ_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace qz::frontends {

namespace {

std::atomic<bool> lost{false};

void NoteLoss() {
  if (!lost.exchange(true)) std::fputs("qzpresent: the display was lost; the run ends\n", stderr);
}

#if defined(QZ_HAVE_X11)
Display* watched = nullptr;
std::vector<::Window> watchedWindows;
XErrorHandler previousErrorHandler = nullptr;
std::atomic<bool> closing{false};

// Xlib calls this when a connection breaks, then that connection's exit handler, which
// is set here for connections SDL opened on its own (it wakes its event wait through a
// second one). Returning from the exit handler leaves the connection marked dead:
// every later call on it returns at once, and the host's next look ends the run.
void OnIoErrorExit(Display*, void*) { NoteLoss(); }

int OnIoError(Display* display) {
  XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
  NoteLoss();
  return 0;
}

// Xlib's default prints and exits on any protocol error. Requests on a window of ours
// after another client destroyed it fail with these, on whichever of SDL's connections
// made them; other errors stay SDL's business.
// While the windows are being closed, a request still on its way to one of them (SDL
// wakes its event wait by sending to a window) fails harmlessly.
int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    if (closing) return 0;
    if (std::find(watchedWindows.begin(), watchedWindows.end(), error->resourceid) !=
        watchedWindows.end()) {
      NoteLoss();
      return 0;
    }
  }
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}
#endif

}  // namespace

void PrepareDisplayWatch() {
#if defined(QZ_HAVE_X11)
  if (previousErrorHandler != nullptr) return;
  XSetIOErrorHandler(OnIoError);
  previousErrorHandler = XSetErrorHandler(OnError);
#endif
}

void WatchDisplay(SDL_Window* window) {
#if defined(QZ_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  watchedWindows.push_back(info.info.x11.window);
  if (watched == info.info.x11.display) return;
  watched = info.info.x11.display;
  XSetIOErrorExitHandler(watched, OnIoErrorExit, nullptr);
#else
  (void)window;
#endif
}

void DisplayClosing() {
#if defined(QZ_HAVE_X11)
  closing = true;
#endif
}

bool DisplayLost() { return lost.load(); }

}  // namespace qz::frontends
