#include "frontends/window/window_input.h"

#include <cmath>
#include <thread>

#include "frontends/common/host_keys.h"
#include "frontends/window/screenshot.h"
#include "frontends/window/window_screen.h"
#include "platform/machine/machine.h"
#include "platform/runtime/program_exit.h"

namespace qz::platform {

namespace {

HostKey KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return HostKey::Enter;
    case SDLK_ESCAPE:
      return HostKey::Escape;
    case SDLK_BACKSPACE:
      return HostKey::Backspace;
    case SDLK_TAB:
      return HostKey::Tab;
    case SDLK_DELETE:
      return HostKey::Delete;
    case SDLK_LEFT:
      return HostKey::Left;
    case SDLK_RIGHT:
      return HostKey::Right;
    case SDLK_UP:
      return HostKey::Up;
    case SDLK_DOWN:
      return HostKey::Down;
    case SDLK_PAGEDOWN:
      return HostKey::PageDown;
    case SDLK_PAGEUP:
      return HostKey::PageUp;
    case SDLK_HOME:
      return HostKey::Home;
    case SDLK_END:
      return HostKey::End;
    case SDLK_F1:
      return HostKey::F1;
    case SDLK_F11:
      return HostKey::F11;
    case SDLK_F12:
      return HostKey::F12;
    default:
      return HostKey::Other;
  }
}

}  // namespace

bool WindowInput::pump(InputTargets& to) {
  bool input = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) == 1) input = handle(e, to) || input;
  return input;
}

// Woken by any event, which is handled here; the caller looks again. A wait that
// input may end anyway can overshoot by a millisecond; a timed one is kept exact.
bool WindowInput::waitUntil(double wake, bool exact, InputTargets& to) {
  const double remaining = wake - to.now();
  if (remaining <= 0) return false;
  const double ms = remaining * 1000.0;
  if (!exact || ms >= 1.0) {
    SDL_Event e;
    const int timeout = static_cast<int>(exact ? std::floor(ms) : std::ceil(ms));
    if (SDL_WaitEventTimeout(&e, timeout) == 1) return handle(e, to);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
  }
  return false;
}

void WindowInput::close() {
  closed_ = true;
  throw ProgramExit{kStatusOk};
}

bool WindowInput::handle(const SDL_Event& e, InputTargets& to) {
  // The presenter's view takes its own window's events and its pointer; its keys are
  // the presentation's (below).
  const bool toView = (e.type == SDL_WINDOWEVENT && screen_.isView(e.window.windowID)) ||
                      (e.type == SDL_MOUSEMOTION && screen_.isView(e.motion.windowID)) ||
                      ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                       screen_.isView(e.button.windowID));
  if (toView) {
    handleViewEvent(e, to);
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
  }
  switch (e.type) {
    case SDL_QUIT:
      close();
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close();
        case SDL_WINDOWEVENT_ENTER:
          pointerInWindow_ = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          pointerInWindow_ = false;
          break;
        default:
          screen_.windowEvent(e.window);
          break;
      }
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      screen_.deviceReset();
      return false;
    case SDL_KEYDOWN: {
      textFromRepeat_ = e.key.repeat != 0;
      const SDL_KeyboardEvent& key = e.key;
      const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
      carryOut(to.controls.press(KeyOf(key.keysym.sym), alt, key.repeat != 0,
                                 screen_.fullscreenOf(key.windowID), to.now()),
               key.windowID);
      return true;
    }
    case SDL_TEXTINPUT:
      carryOut(to.controls.type(e.text.text, textFromRepeat_, to.now()), e.text.windowID);
      return true;
    case SDL_MOUSEMOTION:
      pointerInWindow_ = true;
      moveTo(e.motion.x, e.motion.y, to);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      handleButton(e.button, to);
      return true;
    default:
      break;
  }
  return false;
}

// What a key asks of the window with the key's focus.
void WindowInput::carryOut(HostRequest request, std::uint32_t windowID) {
  switch (request) {
    case HostRequest::ToggleFullscreen:
      screen_.setFullscreenOf(windowID, !screen_.fullscreenOf(windowID));
      break;
    case HostRequest::LeaveFullscreen:
      screen_.setFullscreenOf(windowID, false);
      break;
    case HostRequest::Screenshot:
      TakeScreenshot(machine_, shots_, nextShot_);
      break;
    case HostRequest::SwapDisplays:
      screen_.swapDisplays();
      break;
    case HostRequest::None:
      break;
  }
}

void WindowInput::handleButton(const SDL_MouseButtonEvent& button, InputTargets& to) {
  if (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) return;
  const GraphicsPoint g = screen_.graphicsAt(button.x, button.y);
  if (to.controls.button(g.x, g.y, button.state == SDL_PRESSED)) return;
  moveTo(button.x, button.y, to);
  to.buttons.change(to.mouse, button.button == SDL_BUTTON_LEFT, button.state == SDL_PRESSED,
                    to.now());
}

// A click on the view's live picture is one on the screen it shows; elsewhere in the
// view the pointer and the buttons are the presenter's own.
void WindowInput::handleViewEvent(const SDL_Event& e, InputTargets& to) {
  PresenterWindow& view = *screen_.view();
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
      view.windowEvent(e.window);
      break;
    case SDL_MOUSEMOTION:
      if (const auto g = view.graphicsAt(e.motion.x, e.motion.y)) {
        viewPoint_ = *g;
        if (!to.controls.pointer(g->x, g->y)) to.mouse.hostMove(g->x, g->y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = e.button;
      if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT) break;
      const bool down = b.state == SDL_PRESSED;
      const auto g = view.graphicsAt(b.x, b.y);
      // A release off the picture still lets go of what a press on it held.
      if (!g && down) break;
      if (g) viewPoint_ = *g;
      if (to.controls.button(viewPoint_.x, viewPoint_.y, down)) break;
      if (g) to.mouse.hostMove(g->x, g->y);
      to.buttons.change(to.mouse, b.button == SDL_BUTTON_LEFT, down, to.now());
      break;
    }
    default:
      break;
  }
}

void WindowInput::moveTo(int windowX, int windowY, InputTargets& to) {
  hostX_ = windowX;
  hostY_ = windowY;
  const GraphicsPoint g = screen_.graphicsAt(windowX, windowY);
  if (to.controls.pointer(g.x, g.y)) return;
  to.mouse.hostMove(g.x, g.y);
}

void WindowInput::followProgramPointer(int x, int y) {
  // A presenter's pointer elsewhere (another screen, another window) stays there; only
  // the pointer drawn in the picture moves.
  SDL_Window* window = screen_.window();
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  if (!pointerInWindow_ || SDL_GetMouseFocus() != window) return;
  double px = 0, py = 0, sx = 1, sy = 1;
  FromGraphics(screen_.layout().picture, {x, y}, px, py);
  screen_.outputScale(sx, sy);
  const int wx = static_cast<int>(px / sx), wy = static_cast<int>(py / sy);
  SDL_WarpMouseInWindow(window, wx, wy);
  hostX_ = wx;
  hostY_ = wy;
}

// The host's pointer gives way to the program's over the picture; over the borders,
// and while the program hides its pointer, the host's stays.
void WindowInput::yieldPointer(bool programShowsOne) {
  double sx = 1, sy = 1;
  screen_.outputScale(sx, sy);
  const bool hide = programShowsOne && pointerInWindow_ &&
                    screen_.layout().picture.contains((hostX_ + 0.5) * sx, (hostY_ + 0.5) * sy);
  if (hide == hostPointerHidden_) return;
  hostPointerHidden_ = hide;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

}  // namespace qz::platform
