// The presenter's side of a real-time front end, shared by the window and the page: the
// host's keys carried out (moves through the show, the blank screen, the key help, the
// overview of a pass, autoplay's pause), and what the host draws over the picture for
// them. The front end maps its own events onto these and acts on what comes back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/picture_layout.h"
#include "frontends/common/presenter_keys.h"
#include "platform/machine/composite.h"

namespace qz::platform {

struct Machine;
class Runtime;
class NavigationSource;
class AutoplaySource;
class StepAlbum;

// The overview's grid over the 640 x 400 frame: a cell per step of the pass, each
// a thumbnail with its number and name under it, and a line at the bottom.
struct OverviewGrid {
  explicit OverviewGrid(int count);
  int count;
  int columns;
  int rows;
  Rect cell(int index) const;
  Rect thumbnail(int index) const;
  // The cell under a graphics pixel, or -1.
  int hit(int x, int y) const;
};

// A picture scaled down to w x h, each pixel the mean of those under it.
Image Thumbnail(const Image& picture, int w, int h);

// ASCII in the character generator's half-width glyphs, 8 x 16, from (x, y); the
// characters past the frame's edge are left out.
void DrawHostText(Image& frame, int x, int y, std::string_view ascii, Rgb colour);

// What the front end must do itself.
enum class HostRequest { None, ToggleFullscreen, LeaveFullscreen, Screenshot, SwapDisplays };

class Presenter {
 public:
  // `page`: the browser's, whose list of keys leaves out the window's own.
  Presenter(Machine& machine, bool locked, bool page = false) : machine_(machine), page_(page) {
    state_.locked = locked;
  }

  // What the presenter's moves go through; any may be absent (headless tests, no
  // autoplay). The runtime is asked which step is on the screen.
  void attach(NavigationSource* navigation, AutoplaySource* autoplay, StepAlbum* album,
              const Runtime* runtime) {
    navigation_ = navigation;
    autoplay_ = autoplay;
    album_ = album;
    runtime_ = runtime;
  }

  HostRequest press(HostKey key, bool alt, bool repeat, bool fullscreen, double now);
  HostRequest type(std::string_view utf8, bool repeat, double now);
  // The pointer over graphics pixel (x, y), and a button there: true when the host
  // took it (the overview is open), so that the program's mouse does not.
  bool pointer(int x, int y);
  bool button(int x, int y, bool down);

  // The frame as shown: the host's overlays drawn over the composed screen.
  void decorate(Image& frame) const;
  // Changes whenever what decorate() draws may have changed.
  std::uint64_t version() const { return version_; }

  const PresenterState& state() const { return state_; }
  bool paused() const { return paused_; }

 private:
  bool takeButton(int x, int y, bool down);
  bool heldByHost_ = false;
  HostRequest carryOut(const PresenterOutcome& outcome, double now);
  void openOverview();
  int currentPassStep() const;
  void drawOverview(Image& frame) const;

  Machine& machine_;
  bool page_ = false;
  NavigationSource* navigation_ = nullptr;
  AutoplaySource* autoplay_ = nullptr;
  StepAlbum* album_ = nullptr;
  const Runtime* runtime_ = nullptr;
  PresenterState state_;
  bool paused_ = false;
  std::uint64_t version_ = 0;
  std::vector<Image> thumbnails_;
  std::vector<std::string> names_;
};

}  // namespace qz::platform
