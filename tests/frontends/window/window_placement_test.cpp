// Where the presentation and the presenter's view open, for the desktops a presenter
// meets: one screen, a laptop with a projector, a display named that is not there.
#include "frontends/window/window_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::frontends {
namespace {

// A laptop's screen at 0,0 and a projector to its right; one wide screen.
const std::vector<Rect> kLaptopAndProjector = {{0, 0, 1920, 1080}, {1920, 0, 1280, 800}};
const std::vector<Rect> kLaptop = {{0, 0, 1920, 1080}};
const std::vector<Rect> kWide = {{0, 0, 2640, 1000}};
constexpr Size kPresentation{1280, 800};

HostOptions Options(bool presenter, std::optional<int> display = std::nullopt,
                    std::optional<int> presenterDisplay = std::nullopt) {
  HostOptions o;
  o.presenter = presenter;
  o.display = display;
  o.presenterDisplay = presenterDisplay;
  return o;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

TEST(WindowPlacement, WhichDisplayEachWindowTakes) {
  struct Case {
    const char* what;
    std::vector<Rect> displays;
    HostOptions options;
    int display, presenterDisplay;
    bool fullscreen;  // both windows, each on its own display
  } cases[] = {
      {"one display, no view", kLaptop, Options(false), 0, 0, false},
      {"the display named, no view", kLaptopAndProjector, Options(false, 1), 1, 0, false},
      {"a projector: the show on it, the view on the laptop", kLaptopAndProjector, Options(true), 1,
       0, true},
      {"the show named: the view on the other", kLaptopAndProjector, Options(true, 0), 0, 1, true},
      {"the view named: the show on the other", kLaptopAndProjector, Options(true, {}, 1), 0, 1,
       true},
      {"both named, the same: side by side", kLaptopAndProjector, Options(true, 1, 1), 1, 1, false},
      {"one display: side by side", kLaptop, Options(true), 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowPlacement p = PlaceWindows(c.displays, c.options, kPresentation);
    EXPECT_EQ(p.display, c.display);
    EXPECT_EQ(p.fullscreen, c.fullscreen);
    EXPECT_TRUE(Inside(p.window, c.displays[static_cast<std::size_t>(c.display)]));
    if (!c.options.presenter) continue;
    EXPECT_EQ(p.presenterDisplay, c.presenterDisplay);
    EXPECT_EQ(p.presenterFullscreen, c.fullscreen);
    EXPECT_TRUE(
        Inside(p.presenterWindow, c.displays[static_cast<std::size_t>(c.presenterDisplay)]));
  }
}

TEST(WindowPlacement, FullscreenStaysAskedForWithoutTheView) {
  HostOptions o = Options(false, 1);
  o.fullscreen = true;
  const WindowPlacement p = PlaceWindows(kLaptopAndProjector, o, kPresentation);
  EXPECT_TRUE(p.fullscreen);
  EXPECT_EQ(p.display, 1);
}

// Side by side the two windows share the screen, as tall as each other, without
// covering each other where there is the room; the view is never narrower than 640.
TEST(WindowPlacement, SideBySideOnOneScreen) {
  struct Case {
    const char* what;
    Rect screen;
    Size presentation;
    int viewWidth;
    bool apart;  // a gap between the two
  } cases[] = {
      {"room for both at full size", kWide[0], {1280, 800}, 1280, true},
      {"a laptop: the view in the room left, at its least", kLaptop[0], {1280, 800}, 640, false},
      {"a small screen, the show at scale 1", {0, 0, 1366, 768}, {640, 400}, 640, true},
      {"a screen off the origin", {1920, 200, 2640, 1000}, {1280, 800}, 1280, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowPlacement p = PlaceWindows({c.screen}, Options(true), c.presentation);
    EXPECT_TRUE(Inside(p.window, c.screen));
    EXPECT_TRUE(Inside(p.presenterWindow, c.screen));
    EXPECT_EQ(p.presenterWindow.w, c.viewWidth);
    EXPECT_EQ(p.presenterWindow.h, c.presentation.h);
    EXPECT_EQ(p.presenterWindow.y, p.window.y);
    EXPECT_EQ(p.presenterWindow.x > p.window.x + p.window.w, c.apart);
    EXPECT_GE(p.presenterWindow.x, p.window.x + p.window.w - 16) << "the view hides the show";
  }
}

TEST(WindowPlacement, ADisplayThatIsNotThereIsRefused) {
  struct Case {
    std::vector<Rect> displays;
    HostOptions options;
    const char* says;
  } cases[] = {
      {kLaptop, Options(false, 1),
       "--display=1: there is no such display (this desktop has one display, 0)"},
      {kLaptopAndProjector, Options(true, {}, 2),
       "--presenter-display=2: there is no such display (this desktop has 2 displays, 0 and 1)"},
      {{{0, 0, 800, 600}, {800, 0, 800, 600}, {1600, 0, 800, 600}},
       Options(true, 5),
       "--display=5: there is no such display (this desktop has 3 displays, 0 to 2)"},
      // Named without --presenter, the view's display is still checked.
      {kLaptop, Options(false, {}, 1), "--presenter-display=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      PlaceWindows(c.displays, c.options, kPresentation);
      ADD_FAILURE() << "placed";
    } catch (const DisplayError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace qz::frontends
