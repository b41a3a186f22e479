// When the presenter's view redraws: the window's own rules over a view that counts
// what it is asked for, on SDL's dummy driver, with the host's time given.
#include "frontends/window/presenter_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace qz::frontends {
namespace {

constexpr double kFrame = 1.0 / 60;

// A view whose clocks turn over on whole seconds and whose step the test sets.
class CountingView final : public PresenterContent {
 public:
  std::uint64_t version() const override { return step; }
  double nextTick(double now) const override { return std::floor(now) + 1; }
  void draw(std::uint32_t* xrgb, int stride, int width, int height, double now) override {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) xrgb[y * (stride / 4) + x] = 0x202020;
    ++draws;
    lastDrawAt = now;
  }
  void drawClocks(std::uint32_t* xrgb, int stride, int width, int height, double now) override {
    const Rect c = clocksArea(width, height);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) xrgb[y * (stride / 4) + x] = 0x303030;
    ++clockDraws;
    lastDrawAt = now;
  }
  Rect livePicture(int width, int height) const override { return {0, 0, width / 2, height / 2}; }
  Rect clocksArea(int width, int height) const override {
    return {0, height / 2, width, height / 8};
  }

  std::uint64_t step = 1;
  int draws = 0;       // the whole view
  int clockDraws = 0;  // its clocks alone
  double lastDrawAt = -1;
};

class PresenterWindowTest : public ::testing::Test {
 protected:
  // The dummy driver: windows without a display, and without the OpenGL libraries
  // that other drivers load and unload behind a leak checker's back.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_.emplace(Rect{0, 0, 640, 400}, false, true, kFrame);
    window_->attach(&view_);
  }
  void TearDown() override {
    window_.reset();
    SDL_Quit();
  }
  void live() { window_->live(frame_); }

  CountingView view_;
  std::optional<PresenterWindow> window_;
  machine::Image frame_{machine::kScreenWidth, machine::kScreenHeight,
                        std::vector<machine::Rgb>(static_cast<std::size_t>(machine::kScreenWidth) *
                                                  machine::kScreenHeight)};
};

TEST_F(PresenterWindowTest, NothingIsDrawnBeforeThePresentationsFirstFrame) {
  EXPECT_TRUE(std::isinf(window_->update(0.5)));
  EXPECT_EQ(view_.draws, 0);
  live();
  window_->update(0.6);
  EXPECT_EQ(view_.draws, 1);
  EXPECT_EQ(window_->presents(), 1u);
}

// At rest: the clocks alone once a second, and no sooner than the presentation's frame
// after the second, or a little later when none comes.
TEST_F(PresenterWindowTest, TheClocksRedrawOnceASecondWithThePresentationsFrame) {
  live();
  window_->update(0.1);
  ASSERT_EQ(view_.draws, 1);
  // Nothing changed: asked to look again only past the second and its grace.
  const double wake = window_->update(0.5);
  EXPECT_GT(wake, 1.0);
  EXPECT_LT(wake, 2.0);
  window_->update(1.05);
  EXPECT_EQ(view_.clockDraws, 0) << "the clocks wait for the presentation's frame";
  live();  // the presentation's clock turned over
  window_->update(1.1);
  EXPECT_EQ(view_.clockDraws, 1);
  EXPECT_EQ(window_->presents(), 2u) << "one redraw for the frame and the clocks";
  // A second without a frame: drawn once the grace is over, once.
  window_->update(2.3);
  EXPECT_EQ(view_.clockDraws, 1);
  const double late = window_->update(2.3);
  window_->update(late);
  EXPECT_EQ(view_.clockDraws, 2);
  window_->update(late + 0.1);
  EXPECT_EQ(view_.clockDraws, 2);
  EXPECT_EQ(view_.draws, 1) << "the rest of the view stays as it was drawn";
}

// Live frames only refresh the live picture, never faster than the presentation's
// frames; a new step redraws the whole view at once.
TEST_F(PresenterWindowTest, FramesAndStepsAtTheirRate) {
  live();
  window_->update(0.1);
  const auto presents = window_->presents();
  live();
  const double allowed = window_->update(0.1 + kFrame / 4);
  EXPECT_EQ(window_->presents(), presents) << "two presents within a frame";
  EXPECT_GT(allowed, 0.1);
  EXPECT_LE(allowed, 0.1 + kFrame);
  window_->update(allowed);
  EXPECT_EQ(window_->presents(), presents + 1);
  EXPECT_EQ(view_.draws, 1) << "the live picture alone";

  view_.step = 2;
  window_->update(0.3);
  EXPECT_EQ(view_.draws, 2);
  EXPECT_EQ(view_.clockDraws, 0);
  EXPECT_DOUBLE_EQ(view_.lastDrawAt, 0.3);
  // A new size draws the whole view too, even on the second.
  SDL_SetWindowSize(SDL_GetWindowFromID(window_->id()), 800, 500);
  SDL_WindowEvent resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.windowID = window_->id();
  resized.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  window_->windowEvent(resized);
  window_->update(1.2);
  EXPECT_EQ(view_.draws, 3);
  EXPECT_EQ(view_.clockDraws, 0);
}

}  // namespace
}  // namespace qz::frontends
