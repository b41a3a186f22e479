// Presenting in a real window under a window manager, driven by xdotool: held keys,
// moves back and to a step by number, the blank screen, fullscreen on a projector's
// screen, the presenter's pointer left alone, and the kiosk lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontends/common/picture_layout.h"
#include "frontends/window/window_test_support.h"

namespace qz::test::window {
namespace {

class PresentingWindow : public AgainstHeadless<1> {
 protected:
  void SetUp() override {
    AgainstHeadless::SetUp();
    if (setUpFailedOrSkipped()) return;
    dir_ = window::FreshTestFolder("presenting");
  }
  void TearDown() override {
    presentation_.reset();
    x_.reset();
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }

  // The presentation on a screen of w x h; null (the test skipped) without a window.
  Presentation* start(std::vector<std::string> extra, int w = 1600, int h = 1000) {
    x_.emplace(dir_, w, h);
    if (x_->display().empty()) {
      ADD_FAILURE() << "Xvfb did not start";
      return nullptr;
    }
    extra.insert(extra.end(), kCommon.begin(), kCommon.end());
    presentation_ = std::make_unique<Presentation>(*x_, dir_, extra);
    if (!presentation_->findWindow()) {
      const auto status = presentation_->child().wait(5s);
      if (status != 1 || presentation_->err().find("no window") == std::string::npos)
        ADD_FAILURE() << "no window appeared: " << presentation_->err();
      return nullptr;
    }
    if (!x_->windowManager()) presentation_->focus();
    return presentation_.get();
  }

  // Puts the host's pointer over a point of the program's screen, as the window shows it.
  ::testing::AssertionResult pointAt(Presentation* p, frontends::GraphicsPoint g) {
    const auto shot = p->capture();
    if (!shot) return ::testing::AssertionFailure() << "no picture of the window";
    const frontends::Rect picture =
        frontends::LayoutPicture({shot->w, shot->h}, frontends::Aspect::Wide, false).picture;
    double wx = 0, wy = 0;
    frontends::FromGraphics(picture, g, wx, wy);
    x_->xdotool({"mousemove", "--window", p->window(), std::to_string(static_cast<int>(wx)),
                 std::to_string(static_cast<int>(wy))});
    return ::testing::AssertionSuccess();
  }

  fs::path dir_;
  std::optional<XServer> x_;
  std::unique_ptr<Presentation> presentation_;
};

TEST_F(PresentingWindow, AHeldSpaceAdvancesExactlyOneStep) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  x_->xdotool({"keydown", "space"});
  std::this_thread::sleep_for(1500ms);
  x_->xdotool({"keyup", "space"});
  EXPECT_TRUE(p->staysAt(ref(), 2, 2s));
}

// The left button held over "Ready" answers each prompt at its first look (every
// prompt puts the pointer back on "Ready") until it is let go.
TEST_F(PresentingWindow, AHeldButtonOverReadyRunsThroughThePromptsUntilReleased) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  ASSERT_TRUE(pointAt(p, {20, 392}));
  x_->xdotool({"mousedown", "1"});
  std::this_thread::sleep_for(3s);
  x_->xdotool({"mouseup", "1"});
  // Let go, the show comes to rest at a pause prompt past the second step (a click
  // goes one step), once the animation it was in has ended.
  std::size_t at = 0;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (at == 0 && p->child().running() && std::chrono::steady_clock::now() < end)
    for (std::size_t step = 3; step < ref().steps.size() && at == 0; ++step)
      if (p->against(ref(), step).count == 0) at = step;
  ASSERT_NE(at, 0u) << "the window shows none of the pass's later pauses";
  EXPECT_TRUE(p->staysAt(ref(), at, 2s));
}

TEST_F(PresentingWindow, LeftAfterThreeStepsShowsTheStepBefore) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  for (std::size_t step = 1; step <= 3; ++step) {
    ASSERT_TRUE(p->shows(ref(), step));
    p->key("space");
  }
  ASSERT_TRUE(p->shows(ref(), 4));
  p->key("Left");
  EXPECT_TRUE(p->staysAt(ref(), 3));
  p->key("Right");
  EXPECT_TRUE(p->shows(ref(), 4));
}

TEST_F(PresentingWindow, DigitsThenEnterGoToThatStep) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  p->key("1");
  p->key("2");
  // The digits show while typed, over the picture.
  bool shown = false;
  for (int i = 0; i < 50 && !shown; ++i) {
    shown = p->against(ref(), 1).count > 0;
    if (!shown) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(shown) << "no digits shown";
  p->key("Return");
  EXPECT_TRUE(p->staysAt(ref(), 12));
  p->key("End");
  EXPECT_TRUE(p->shows(ref(), ref().steps.size()));
  p->key("Home");
  EXPECT_TRUE(p->shows(ref(), 1));
}

// Reached by the replay of a jump soon after the start, which runs further than the
// host's clock has, the quit question goes on at once, as reached going forward: a
// click on "Yes" ends the show, one on "N o" begins the next pass.
TEST_F(PresentingWindow, AfterAJumpToTheQuitQuestionItsClicksActAtOnce) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "N o");
    Presentation* p = start({});
    if (p == nullptr) GTEST_SKIP() << "no window";
    ASSERT_TRUE(p->shows(ref(), 1));
    p->key("End");
    ASSERT_TRUE(p->shows(ref(), ref().steps.size()));
    ASSERT_TRUE(pointAt(p, {yes ? 128 : 160, 392}));
    x_->xdotool({"click", "1"});
    // The fault waited out the replay's timeline, minutes of it; a busy machine may
    // take seconds.
    if (yes)
      EXPECT_EQ(p->child().wait(20s), 0) << p->err();
    else
      EXPECT_TRUE(p->shows(ref(), 1, 20s));
    presentation_.reset();
    x_.reset();
  }
}

TEST_F(PresentingWindow, BBlanksToBlackAndBackToTheSamePicture) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  p->key("space");
  ASSERT_TRUE(p->shows(ref(), 2));
  p->key("space");
  ASSERT_TRUE(p->shows(ref(), 3));
  p->key("b");
  bool black = false;
  for (int i = 0; i < 50 && !black; ++i) {
    const auto shot = p->capture();
    black = shot && shot->allBlack();
    if (!black) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(black) << "the screen did not go black";
  p->key("b");
  EXPECT_TRUE(p->staysAt(ref(), 3));
}

TEST_F(PresentingWindow, FullscreenFillsAProjectorsScreenAt1728x1080) {
  Presentation* p = start({"--fullscreen"}, 1920, 1080);
  if (p == nullptr) GTEST_SKIP() << "no window";
  if (!x_->windowManager()) GTEST_SKIP() << "fullscreen needs a window manager";
  ASSERT_TRUE(p->hasSize(1920, 1080)) << "not fullscreen";
  const auto dump = ReadImage(Presentation::dumpPath(ref(), 1));
  ASSERT_TRUE(dump);
  // The title's ground fills its picture: lit from x 96 to 1823, black beside it.
  std::optional<Picture> shot;
  for (int i = 0; i < 50; ++i) {
    shot = p->capture();
    if (shot && shot->w == 1920 && shot->at(960, 300) != std::array<std::uint8_t, 3>{0, 0, 0})
      break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(shot);
  const auto ground = dump->at(320, 120);
  const std::array<std::uint8_t, 3> black{0, 0, 0};
  for (const int y : {2, 300, 540}) {
    EXPECT_EQ(shot->at(95, y), black) << "left border, y " << y;
    EXPECT_EQ(shot->at(96, y), ground) << "left edge of the picture, y " << y;
    EXPECT_EQ(shot->at(1823, y), ground) << "right edge of the picture, y " << y;
    EXPECT_EQ(shot->at(1824, y), black) << "right border, y " << y;
  }
  EXPECT_EQ(shot->at(960, 0), ground) << "the picture reaches the top";
}

// The host's pointer is the presenter's: outside the window, or inside it while the
// presenter has just moved it, a step leaves it where it is; left alone for a while
// it is hidden, and then follows the program's pointer as before.
TEST_F(PresentingWindow, TheHostPointerStaysWhereThePresenterHoldsIt) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  // The window lies centred, 1280 x 800 on 1600 x 1000: the corner is outside it.
  x_->xdotool({"mousemove", "15", "12"});
  ASSERT_EQ(x_->pointer(), std::make_pair(15, 12));
  for (std::size_t step = 1; step <= 2; ++step) {
    p->key("space");
    ASSERT_TRUE(p->shows(ref(), step + 1));
    EXPECT_EQ(x_->pointer(), std::make_pair(15, 12)) << "at step " << step + 1;
  }
  x_->xdotool({"mousemove", "--window", p->window(), "640", "300"});
  const auto held = x_->pointer();
  p->key("space");
  ASSERT_TRUE(p->shows(ref(), 4));
  EXPECT_EQ(x_->pointer(), held) << "a step moved the pointer the presenter holds";
  std::this_thread::sleep_for(2500ms);
  p->key("space");
  ASSERT_TRUE(p->shows(ref(), 5));
  EXPECT_NE(x_->pointer(), held) << "the program's MouseSetPos did not move it once let go";
}

// A click on the slide outside the program's own words moves forward, the right
// button back; the wheel towards the presenter forward, away back.
TEST_F(PresentingWindow, AClickOnTheSlideAndTheWheelMove) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  // Once: each prompt puts the program's pointer back where the dumps have it.
  ASSERT_TRUE(pointAt(p, {320, 200}));
  const struct {
    const char* what;
    const char* button;
    std::size_t then;
  } cases[] = {
      {"the left button", "1", 2},
      {"the right button", "3", 1},
      {"the wheel towards the presenter", "5", 2},
      {"the wheel away", "4", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p->pace();
    x_->xdotool({"click", c.button});
    EXPECT_TRUE(p->staysAt(ref(), c.then, 700ms));
  }
}

TEST_F(PresentingWindow, TheOverviewChoosesWithTheArrowsAndJumpsOnEnter) {
  Presentation* p = start({});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  p->key("Tab");
  bool open = false;
  for (int i = 0; i < 50 && !open; ++i) {
    open = p->against(ref(), 1).count > 0;
    if (!open) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(open) << "no overview";
  p->key("Escape");
  ASSERT_TRUE(p->staysAt(ref(), 1, 500ms)) << "Esc closes it where it was";
  // Six across: from step 1, two right and one down is step 9.
  p->key("o");
  for (const char* key : {"Right", "Right", "Down", "Return"}) p->key(key);
  EXPECT_TRUE(p->staysAt(ref(), 9));
}

TEST_F(PresentingWindow, AScaleThatDoesNotFitSaysSoAndUsesTheLargestThatDoes) {
  Presentation* p = start({"--scale=4"});
  if (p == nullptr) GTEST_SKIP() << "no window";
  EXPECT_TRUE(p->hasSize(1280, 800));
  EXPECT_TRUE(p->shows(ref(), 1));
  EXPECT_NE(p->err().find("--scale=4 does not fit"), std::string::npos) << p->err();
  EXPECT_NE(p->err().find("using --scale=2"), std::string::npos) << p->err();
}

TEST_F(PresentingWindow, PPausesAutoplayAndSaysSo) {
  Presentation* p = start({"--autoplay=2"});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  p->key("p");
  // "paused" in a corner, and the step held past autoplay's time.
  bool badge = false;
  for (int i = 0; i < 30 && !badge; ++i) {
    badge = p->against(ref(), 1).count > 0;
    if (!badge) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(badge) << "no overlay says paused";
  std::this_thread::sleep_for(2500ms);
  p->key("p");
  // Resumed, the step has its two seconds again.
  EXPECT_TRUE(p->shows(ref(), 1, 1s)) << "autoplay went on while paused";
  EXPECT_TRUE(p->shows(ref(), 2));
}

TEST_F(PresentingWindow, LockedIgnoresTheHostsKeys) {
  Presentation* p = start({"--locked"});
  if (p == nullptr) GTEST_SKIP() << "no window";
  ASSERT_TRUE(p->shows(ref(), 1));
  p->key("space");
  ASSERT_TRUE(p->shows(ref(), 2));
  p->key("space");
  ASSERT_TRUE(p->shows(ref(), 3));
  for (const char* key : {"Left", "Tab", "Escape", "F1", "b", "F11"}) {
    p->key(key);
    EXPECT_TRUE(p->staysAt(ref(), 3, 700ms)) << key;
  }
  EXPECT_TRUE(p->hasSize(1280, 800));
  p->key("space");
  EXPECT_TRUE(p->shows(ref(), 4)) << "the program's own key still works";
}

TEST_F(PresentingWindow, LockedFullscreenStaysFullscreenOnEsc) {
  Presentation* p = start({"--locked", "--fullscreen"});
  if (p == nullptr) GTEST_SKIP() << "no window";
  if (!x_->windowManager()) GTEST_SKIP() << "fullscreen needs a window manager";
  ASSERT_TRUE(p->hasSize(1600, 1000));
  p->key("Escape");
  p->key("F11");
  p->key("alt+Return");
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(p->hasSize(1600, 1000));
}

}  // namespace
}  // namespace qz::test::window
