// The live host over devices that record what it asks of them, on a clock that moves
// only as the host sleeps: what it presents and when, how long it sleeps, and what
// ends its waits. A fault here shows in the window and the page alike.
#include "frontends/live/live_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/composite.h"
#include "platform/machine/machine.h"
#include "platform/runtime/program_exit.h"

namespace qz::frontends {
namespace {

class RecordingScreen final : public LiveScreen {
 public:
  // `view`: with a presenter's view, shown at first.
  explicit RecordingScreen(bool view = false) : view(view) {}
  double frameInterval() const override { return 1.0 / 60; }
  bool takesFrames() const override { return takes; }
  bool stale() const override { return pixelsLost; }
  void present(const machine::Image& frame, PixelRows rows) override {
    presents.push_back(rows);
    shown = frame;
    pixelsLost = false;
  }
  PictureLayout layout() const override {
    return LayoutPicture({machine::kScreenWidth, machine::kScreenHeight}, Aspect::Wide, false);
  }
  bool lost() const override { return displayLost; }
  bool hasView() const override { return view; }
  bool viewShown() const override { return viewOpen; }
  void showView() override { viewOpen = true; }
  void presentLive(const machine::Image& frame, PixelRows) override { live = frame; }

  bool takes = true, pixelsLost = false, displayLost = false;
  bool view = false, viewOpen = true;
  std::vector<PixelRows> presents;
  machine::Image shown, live;
};

// Typed text that comes at given moments; a wait moves the clock to its end, or to the
// next text when input may end it.
class ScriptedInput final : public LiveInput {
 public:
  explicit ScriptedInput(double& clock) : clock_(clock) {}
  bool pump(InputTargets& to) override {
    bool came = false;
    while (!typed.empty() && typed.front().first <= clock_) {
      to.controls.type(typed.front().second, false, clock_);
      typed.pop_front();
      came = true;
    }
    return came;
  }
  bool waitUntil(double wake, bool exact, InputTargets& to) override {
    if (waits.size() > 1000) throw std::runtime_error("the host never stops waiting");
    waits.push_back(wake);
    double end = wake;
    if (!exact && !typed.empty()) end = std::min(end, typed.front().first);
    clock_ = std::max(clock_, end);
    return pump(to);
  }

  std::deque<std::pair<double, std::string>> typed;
  std::vector<double> waits;

 private:
  double& clock_;
};

class CountingSound final : public LiveSound {
 public:
  void play(const machine::Note&) override { ++notes; }
  std::optional<double> untilNextNote() override { return std::nullopt; }
  void wake() override { ++wakes; }
  int notes = 0, wakes = 0;
};

class LiveHostTest : public ::testing::Test {
 protected:
  explicit LiveHostTest(bool view = false) : screen_(view) {
    machine_.text.locate(25, 1, std::nullopt);
    machine_.text.print("Ready");
    setClock("  0");
  }
  void setClock(const char* digits) {
    machine_.text.locate(25, 76, std::nullopt);
    machine_.text.print(digits);
  }

  double clock_ = 0;
  machine::Machine machine_;
  RecordingScreen screen_;
  ScriptedInput input_{clock_};
  CountingSound sound_;
  LiveHost host_{machine_, HostOptions{}, {screen_, input_, sound_, [this] { return clock_; }}};
};

// At a prompt only the clock's row changes: that band is all the screen is told is new,
// and the frame it gets is still the whole picture.
TEST_F(LiveHostTest, PresentsTheWholeFrameFirstThenOnlyTheRowsThatChanged) {
  host_.advance(0.5, false);
  ASSERT_EQ(screen_.presents.size(), 1u);
  EXPECT_TRUE(screen_.presents[0].all());

  setClock("  1");
  host_.advance(1.0, false);
  ASSERT_EQ(screen_.presents.size(), 2u);
  EXPECT_EQ(screen_.presents[1].top, 24 * 16);
  EXPECT_EQ(screen_.presents[1].bottom, 25 * 16);
  EXPECT_EQ(screen_.shown.pixels, machine::Compose(machine_).pixels);
}

// An overlay may lie over any row: under one, and once just after it, every row is new.
TEST_F(LiveHostTest, UnderAnOverlayAndJustAfterItEveryRowIsNew) {
  host_.advance(0.5, false);
  host_.controls().press(HostKey::F1, false, false, false, clock_);
  host_.advance(1.0, false);
  host_.controls().press(HostKey::Escape, false, false, false, clock_);
  host_.advance(1.5, false);
  ASSERT_EQ(screen_.presents.size(), 3u);
  EXPECT_TRUE(screen_.presents[1].all()) << "the key help opened";
  EXPECT_TRUE(screen_.presents[2].all()) << "the key help closed";
  EXPECT_EQ(screen_.shown.pixels, machine::Compose(machine_).pixels);
}

// Nothing changing, a timed wait is one sleep to its end, kept exact.
TEST_F(LiveHostTest, ATimedWaitSleepsOnceToItsEnd) {
  host_.advance(0, false);
  host_.advance(5.0, false);
  EXPECT_EQ(input_.waits, std::vector<double>{5.0});
  EXPECT_EQ(clock_, 5.0);
  EXPECT_EQ(screen_.presents.size(), 1u);
}

// A key ends a wait for input at once, and a resting sound device is woken before the
// program sees the key.
TEST_F(LiveHostTest, AKeyEndsAWaitForInputAndWakesTheSoundFirst) {
  input_.typed.push_back({1.5, "a"});
  host_.advance(10.0, true);
  EXPECT_EQ(clock_, 1.5);
  EXPECT_EQ(sound_.wakes, 1);
  EXPECT_FALSE(machine_.keys.empty());
}

// A screen that lost its pixels is presented again with no row new; one that takes no
// frames (minimised) is not presented, nor woken for, until it takes them again.
TEST_F(LiveHostTest, PresentsWhatTheScreenCanShowWhenItCanShowIt) {
  host_.advance(0.5, false);
  screen_.pixelsLost = true;
  host_.advance(1.0, false);
  ASSERT_EQ(screen_.presents.size(), 2u);
  EXPECT_TRUE(screen_.presents[1].empty());

  screen_.takes = false;
  setClock("  1");
  input_.waits.clear();
  host_.advance(3.0, false);
  EXPECT_EQ(screen_.presents.size(), 2u);
  EXPECT_EQ(input_.waits, std::vector<double>{3.0});
  screen_.takes = true;
  host_.advance(3.5, false);
  ASSERT_EQ(screen_.presents.size(), 3u);
  EXPECT_EQ(screen_.shown.pixels, machine::Compose(machine_).pixels);
}

// With the presenter's view the audience's picture and the view's live one are each
// composed from the machine's: the presenter's overlays on the live one only, a frozen
// show keeping its picture while the live one goes on, and the view shown again on V.
class LiveHostWithViewTest : public LiveHostTest {
 protected:
  LiveHostWithViewTest() : LiveHostTest(true) {}
};

TEST_F(LiveHostWithViewTest, ThePresentersOverlaysAreOnTheLivePictureOnly) {
  host_.advance(0.5, false);
  host_.controls().press(HostKey::F1, false, false, false, clock_);
  host_.advance(1.0, false);
  EXPECT_EQ(screen_.shown.pixels, machine::Compose(machine_).pixels);
  EXPECT_NE(screen_.live.pixels, machine::Compose(machine_).pixels) << "no key list on the view";
  host_.controls().press(HostKey::Escape, false, false, false, clock_);
  host_.advance(1.5, false);
  EXPECT_EQ(screen_.live.pixels, machine::Compose(machine_).pixels);
}

TEST_F(LiveHostWithViewTest, AFrozenShowKeepsItsPictureWhileTheLiveOneGoesOn) {
  host_.advance(0.5, false);
  const machine::Image before = machine::Compose(machine_);
  host_.controls().type("f", false, clock_);
  host_.advance(1.0, false);
  setClock("  7");
  host_.advance(1.5, false);
  EXPECT_EQ(screen_.shown.pixels, before.pixels);
  const machine::Image after = machine::Compose(machine_);
  const int clockRow = 24 * 16 + 8;
  for (int x = 600; x < machine::kScreenWidth; ++x)
    EXPECT_EQ(screen_.live.at(x, clockRow), after.at(x, clockRow)) << "x " << x;
  host_.controls().type("f", false, clock_);
  host_.advance(2.0, false);
  EXPECT_EQ(screen_.shown.pixels, after.pixels);
}

// A message runs out by itself: the host wakes for it, and the view is clean after.
TEST_F(LiveHostWithViewTest, WakesWhenAMessageRunsOut) {
  host_.advance(0.5, false);
  host_.controls().say("saved qzpresent-0001.png", clock_);
  input_.waits.clear();
  host_.advance(10.0, false);
  ASSERT_FALSE(input_.waits.empty());
  EXPECT_DOUBLE_EQ(input_.waits.front(), 3.5);
  EXPECT_EQ(screen_.live.pixels, machine::Compose(machine_).pixels);
}

TEST_F(LiveHostWithViewTest, TheClosedViewIsShownAgainOnV) {
  host_.advance(0.5, false);
  screen_.viewOpen = false;
  host_.controls().viewClosed(clock_);
  host_.advance(1.0, false);
  EXPECT_FALSE(host_.controls().state().viewOpen);
  EXPECT_NE(screen_.shown.pixels, machine::Compose(machine_).pixels)
      << "no word of how to get it back";
  host_.controls().type("v", false, clock_);
  host_.advance(1.5, false);
  EXPECT_TRUE(screen_.viewOpen);
  EXPECT_TRUE(host_.controls().state().viewOpen);
}

TEST_F(LiveHostTest, ALostDisplayEndsTheRun) {
  host_.advance(0.5, false);
  screen_.displayLost = true;
  try {
    host_.advance(1.0, false);
    FAIL() << "the run went on";
  } catch (const runtime::ProgramExit& exit) {
    EXPECT_EQ(exit.status, runtime::kStatusFailure);
  }
}

}  // namespace
}  // namespace qz::frontends
