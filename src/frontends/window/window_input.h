// The windows' keyboard and mouse through SDL's event queue: keys and typed text to the
// show's controls, the pointer mapped from either window onto the picture, the
// window's own requests (fullscreen, screenshots, swapping the displays) carried out,
// and the host's pointer giving way to the program's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "frontends/common/host_options.h"
#include "frontends/common/host_pointer.h"
#include "frontends/live/live_input.h"

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::frontends {

class WindowScreen;

class WindowInput final : public LiveInput {
 public:
  WindowInput(machine::Machine& machine, const HostOptions& options, WindowScreen& screen)
      : machine_(machine), shots_(options.shots.value_or(".")), screen_(screen) {}

  bool pump(InputTargets& to) override;
  bool waitUntil(double wake, bool exact, InputTargets& to) override;
  void followProgramPointer(int x, int y, double now) override;
  void yieldPointer(bool programShowsOne, double now) override;
  double nextChange(double now) const override;

  // The user closed a window: what the run leaves queued need not sound out.
  bool closed() const { return closed_; }

 private:
  bool handle(const SDL_Event& e, InputTargets& to);  // true for a key or a button
  void handleButton(const SDL_MouseButtonEvent& button, InputTargets& to);
  void handleViewEvent(const SDL_Event& e, InputTargets& to);
  void carryOut(ControlAction action, std::uint32_t windowID, InputTargets& to);
  void moveTo(int windowX, int windowY, InputTargets& to);
  void wheel(const SDL_MouseWheelEvent& wheel, InputTargets& to);
  bool overPicture() const;
  [[noreturn]] void close();

  machine::Machine& machine_;
  std::filesystem::path shots_;
  WindowScreen& screen_;
  bool pointerInWindow_ = false;
  int hostX_ = 0, hostY_ = 0;  // window coordinates of the host pointer
  bool hostPointerHidden_ = false;
  HostPointer hostPointer_;
  // Where the host last put its pointer itself: the motion that comes of it is not
  // the presenter's.
  std::optional<std::pair<int, int>> warpedTo_;
  GraphicsPoint viewPoint_;  // the last point of the view's live picture under its pointer
  // SDL sends a held key's repeats as text too, right after the key's own event.
  bool textFromRepeat_ = false;
  int nextShot_ = 1;
  bool closed_ = false;
};

}  // namespace qz::frontends
