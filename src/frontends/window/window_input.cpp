#include "frontends/window/window_input.h"

#include <cmath>
#include <thread>

#include "frontends/common/host_keys.h"
#include "frontends/window/screenshot.h"
#include "frontends/window/window_screen.h"
#include "platform/machine/machine.h"
#include "platform/runtime/program_exit.h"

namespace qz::frontends {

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
  throw runtime::ProgramExit{runtime::kStatusOk};
}

bool WindowInput::handle(const SDL_Event& e, InputTargets& to) {
  // The presenter's view takes its own window's events and its pointer; its keys are
  // the presentation's (below).
  const bool toView = (e.type == SDL_WINDOWEVENT && screen_.isView(e.window.windowID)) ||
                      (e.type == SDL_MOUSEMOTION && screen_.isView(e.motion.windowID)) ||
                      (e.type == SDL_MOUSEWHEEL && screen_.isView(e.wheel.windowID)) ||
                      ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                       screen_.isView(e.button.windowID));
  if (toView) {
    handleViewEvent(e, to);
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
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
          hostPointer_.left();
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
               key.windowID, to);
      return true;
    }
    case SDL_TEXTINPUT:
      carryOut(to.controls.type(e.text.text, textFromRepeat_, to.now()), e.text.windowID, to);
      return true;
    case SDL_MOUSEWHEEL:
      wheel(e.wheel, to);
      return true;
    case SDL_MOUSEMOTION:
      // An event that moves nothing (one queued before the program moved its pointer
      // and the presenter's stayed) leaves the program's pointer where it put it.
      if (pointerInWindow_ && e.motion.x == hostX_ && e.motion.y == hostY_) return false;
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
void WindowInput::carryOut(ControlAction action, std::uint32_t windowID, InputTargets& to) {
  switch (action) {
    case ControlAction::ToggleFullscreen:
      screen_.setFullscreenOf(windowID, !screen_.fullscreenOf(windowID));
      break;
    case ControlAction::LeaveFullscreen:
      screen_.setFullscreenOf(windowID, false);
      break;
    case ControlAction::Screenshot:
      if (const auto path = TakeScreenshot(machine_, shots_, nextShot_))
        to.controls.shotSaved(path->filename().string(), to.now());
      else
        to.controls.shotFailed(to.now());
      break;
    case ControlAction::SwapDisplays:
      if (!screen_.swapDisplays()) to.controls.nothingToSwap(to.now());
      break;
    default:
      break;  // the controls carried out the rest themselves
  }
}

void WindowInput::handleButton(const SDL_MouseButtonEvent& button, InputTargets& to) {
  if (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) return;
  const GraphicsPoint g = screen_.graphicsAt(button.x, button.y);
  const bool down = button.state == SDL_PRESSED;
  if (to.controls.button(g.x, g.y, down)) return;
  // On the picture outside the program's own hit areas a click is the host's move.
  const PointerButton which =
      button.button == SDL_BUTTON_LEFT ? PointerButton::Left : PointerButton::Right;
  if (to.controls.pictureButton(g.x, g.y, which, down)) return;
  moveTo(button.x, button.y, to);
  to.buttons.change(to.mouse, button.button == SDL_BUTTON_LEFT, button.state == SDL_PRESSED,
                    to.now());
}

// A click on the view's live picture is one on the screen it shows; elsewhere in the
// view the pointer and the buttons are the presenter's own. Pointing in the live
// picture points for the audience: the program's pointer moves only on a press.
void WindowInput::handleViewEvent(const SDL_Event& e, InputTargets& to) {
  PresenterWindow& view = *screen_.view();
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        // The show runs on without the view; V brings it back.
        screen_.hideView();
        to.controls.viewPointer(std::nullopt, to.now());
        to.controls.viewClosed(to.now());
        break;
      }
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) to.controls.viewPointer(std::nullopt, to.now());
      view.windowEvent(e.window);
      break;
    case SDL_MOUSEMOTION: {
      const auto g = view.graphicsAt(e.motion.x, e.motion.y);
      to.controls.viewPointer(g, to.now());
      if (g) {
        viewPoint_ = *g;
        to.controls.pointer(g->x, g->y);
      }
      break;
    }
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
      const PointerButton which =
          b.button == SDL_BUTTON_LEFT ? PointerButton::Left : PointerButton::Right;
      if (to.controls.pictureButton(viewPoint_.x, viewPoint_.y, which, down)) break;
      if (g && down) to.mouse.hostMove(g->x, g->y);
      to.buttons.change(to.mouse, b.button == SDL_BUTTON_LEFT, down, to.now());
      break;
    }
    case SDL_MOUSEWHEEL:
      if (view.graphicsAt(e.wheel.mouseX, e.wheel.mouseY)) wheel(e.wheel, to);
      break;
    default:
      break;
  }
}

// A notch away from the presenter goes back, towards forward, as a page scrolls.
void WindowInput::wheel(const SDL_MouseWheelEvent& w, InputTargets& to) {
  const int notches = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
  to.controls.wheel(notches);
}

void WindowInput::moveTo(int windowX, int windowY, InputTargets& to) {
  hostX_ = windowX;
  hostY_ = windowY;
  if (warpedTo_ == std::pair{windowX, windowY})
    warpedTo_.reset();
  else
    hostPointer_.moved(to.now(), overPicture());
  const GraphicsPoint g = screen_.graphicsAt(windowX, windowY);
  if (to.controls.pointer(g.x, g.y)) return;
  to.mouse.hostMove(g.x, g.y);
}

bool WindowInput::overPicture() const {
  double sx = 1, sy = 1;
  screen_.outputScale(sx, sy);
  return screen_.layout().picture.contains((hostX_ + 0.5) * sx, (hostY_ + 0.5) * sy);
}

void WindowInput::followProgramPointer(int x, int y, double now) {
  // A presenter's pointer elsewhere (another screen, another window) stays there, and
  // so does one the presenter is pointing with; only the pointer drawn in the picture
  // moves.
  SDL_Window* window = screen_.window();
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  if (!pointerInWindow_ || SDL_GetMouseFocus() != window) return;
  if (!hostPointer_.mayFollowProgram(now)) return;
  double px = 0, py = 0, sx = 1, sy = 1;
  FromGraphics(screen_.layout().picture, {x, y}, px, py);
  screen_.outputScale(sx, sy);
  const int wx = static_cast<int>(px / sx), wy = static_cast<int>(py / sy);
  SDL_WarpMouseInWindow(window, wx, wy);
  warpedTo_ = {wx, wy};
  hostX_ = wx;
  hostY_ = wy;
}

// Over the picture the host's pointer shows while the presenter moves it, and hides
// when left alone, the program's own drawn pointer then in its place; over the
// borders it stays.
void WindowInput::yieldPointer(bool /*programShowsOne*/, double now) {
  const bool hide = pointerInWindow_ && overPicture() && !hostPointer_.shown(now);
  if (hide == hostPointerHidden_) return;
  hostPointerHidden_ = hide;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

double WindowInput::nextChange(double now) const {
  return pointerInWindow_ ? hostPointer_.nextChange(now) : 1e300;
}

}  // namespace qz::frontends
