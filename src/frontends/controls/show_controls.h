// The show's controls, shared by the window and the page: the host's keys carried out
// (moves through the show, the blank screen, the key help, the overview of a pass,
// autoplay's pause), and what the host draws over the picture for them. The front end
// maps its own events onto these and carries out the actions that come back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/picture_layout.h"
#include "frontends/common/presenter_timer.h"
#include "frontends/controls/control_keys.h"
#include "frontends/controls/picture_clicks.h"
#include "platform/machine/composite.h"
#include "platform/runtime/step.h"

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::runtime {
class Runtime;
}  // namespace qz::runtime

namespace qz::frontends {

class NavigationSource;
class AutoplaySource;
class StepAlbum;

class ShowControls {
 public:
  // `page`: the browser's, whose list of keys leaves out the window's own.
  ShowControls(machine::Machine& machine, bool locked, bool page = false)
      : machine_(machine), page_(page) {
    state_.locked = locked;
  }

  // What the controls' moves go through; any may be absent (headless tests, no
  // autoplay). The runtime is asked which step is on the screen.
  void attach(NavigationSource* navigation, AutoplaySource* autoplay, StepAlbum* album,
              const runtime::Runtime* runtime) {
    navigation_ = navigation;
    autoplay_ = autoplay;
    album_ = album;
    runtime_ = runtime;
  }

  // None, or the action the front end carries out itself: ToggleFullscreen,
  // LeaveFullscreen, Screenshot, SwapDisplays.
  ControlAction press(HostKey key, bool alt, bool repeat, bool fullscreen, double now);
  ControlAction type(std::string_view utf8, bool repeat, double now);
  // Whether Esc would be taken by the controls (a blank, the overview, the help, a
  // step number typed) rather than leave fullscreen: a page, whose browser leaves
  // fullscreen on Esc by itself, asks before.
  bool takesEscape() const;
  // The pointer over graphics pixel (x, y), and a button there: true when the host
  // took it (the overview is open), so that the program's mouse does not.
  bool pointer(int x, int y);
  bool button(int x, int y, bool down);
  // A button on the show's picture that button() left to the program: the move the
  // host made of it, or none when it is the program's click (Ready, Yes, N o). The
  // release of a press that moved gives the same move: the host's too.
  std::optional<Move> pictureButton(int x, int y, PointerButton which, bool down);
  // The wheel over the show or the view's live picture, a notch at a time: away from
  // the presenter (positive) back, towards forward, as a page scrolls.
  std::optional<Move> wheel(int notches);

  // The presenter's view: that there is one, and whether it is open now. The host
  // tells whenever it opens or closes it.
  void setView(bool exists, bool open);
  // V asked for the view again: the host opens it and tells setView().
  bool viewWanted() const { return viewWanted_; }
  // The host hid the view on its close: the show runs on, and says how to get it back.
  void viewClosed(double now);

  // The audience's picture: with the view open, only what the audience is to see (the
  // blank, the frozen picture, captions, the pointer the presenter points with in the
  // view); without it, the presenter's overlays too, as they were before the view.
  void decorateShow(machine::Image& frame, double now);
  // The view's live picture: the show as it goes on, with the presenter's overlays
  // and a mark of what the projector shows instead (blank, frozen).
  void decorateLive(machine::Image& frame, double now) const;
  // The show's picture without a clock: decorateShow() at the last update().
  void decorate(machine::Image& frame) { decorateShow(frame, now_); }
  // Whether an overlay lies over the picture: the host composes all of its rows then,
  // and once more after.
  bool showDecorated() const;
  bool liveDecorated() const;
  // Changes whenever what the decorations draw may have changed.
  std::uint64_t version() const { return version_; }
  // Changes whenever what the presenter's view shows of this may have changed: the
  // timer, the notes' scroll and size, the blank and the freeze, the captions.
  std::uint64_t viewVersion() const { return viewVersion_; }

  // The host's time, at every turn of its loop: messages run out, the timer follows
  // the step, the captions follow the screen. True when the decorations changed.
  bool update(double now);
  // When update() next has something to do by itself, in the host's seconds.
  double nextUpdate(double now) const;
  // A step began, at the host's `now`: the timer may start, the notes go to their top.
  // update() sees the same from the runtime; an observer of the steps can tell it sooner.
  void stepShown(int passStep, double now);

  // A line for the presenter in the corner, for a few seconds: on the view while it
  // is open, on the show otherwise.
  void say(std::string text, double now);
  void shotSaved(std::string_view fileName, double now) { say("saved " + std::string(fileName), now); }
  void shotFailed(double now) { say("no screenshot (see the terminal)", now); }
  void nothingToSwap(double now) { say("S: one display, nothing to swap", now); }
  const std::string& message() const { return message_; }

  // The presenter's pointer over the view's live picture (none: elsewhere), drawn on
  // the show for the audience, as a dot or a spotlight (L).
  void viewPointer(std::optional<GraphicsPoint> at, double now);
  std::optional<GraphicsPoint> audiencePointer() const { return audiencePointer_; }

  const ControlState& state() const { return state_; }
  bool paused() const { return paused_; }
  const PresenterTimer& timer() const { return timer_; }
  // The view's notes: scrolled by so many steps, larger or smaller by so many.
  int notesScroll() const { return notesScroll_; }
  int notesSize() const { return notesSize_; }
  void setNotesSize(int size) { notesSize_ = size; }
  // The English of the screen as the captions show it, up to two lines.
  const std::string& captions() const { return captions_; }
  // With --autoplay, when its next step is due (none when paused or no prompt waits).
  std::optional<double> autoplayDue() const;
  // The step a number names, or a line saying why there is none.
  std::optional<std::string> noSuchStep(int step) const;

 private:
  bool takeButton(int x, int y, bool down);
  bool heldByHost_ = false;
  std::optional<Move> heldMove_;
  ControlAction carryOut(const ControlOutcome& outcome, double now);
  void openOverview();
  int currentPassStep() const;
  void drawPresenterOverlays(machine::Image& frame, bool onView) const;
  void drawAudience(machine::Image& frame) const;
  void followScreen(double now);

  machine::Machine& machine_;
  bool page_ = false;
  NavigationSource* navigation_ = nullptr;
  AutoplaySource* autoplay_ = nullptr;
  StepAlbum* album_ = nullptr;
  const runtime::Runtime* runtime_ = nullptr;
  ControlState state_;
  bool paused_ = false;
  bool viewWanted_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t viewVersion_ = 0;
  std::vector<machine::Image> thumbnails_;
  std::vector<std::string> names_;
  machine::Image frozen_;  // the show's picture while frozen, once taken
  bool takeFrozen_ = false;
  std::string message_;
  double messageUntil_ = 0;
  std::optional<GraphicsPoint> audiencePointer_;
  PresenterTimer timer_;
  int notesScroll_ = 0;
  int notesSize_ = 0;
  std::string captions_;
  std::string frozenCaptions_;
  std::vector<std::string> captionOrder_;  // the screen's texts as they appeared
  double captionsAt_ = -1e300;
  int lastStep_ = -1;
  double now_ = 0;
};

}  // namespace qz::frontends
