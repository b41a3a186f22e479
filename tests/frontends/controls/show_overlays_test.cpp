// Where the show's controls draw: with the presenter's view open, what is for the presenter
// goes on the view's live picture only and the show keeps what the audience is to see
// (a blank, a frozen picture); without it, as on one screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontends/album/step_album.h"
#include "frontends/common/host_pointer.h"
#include "frontends/controls/show_controls.h"
#include "frontends/sources/navigation.h"
#include "platform/machine/machine.h"
#include "driver/driver.h"
#include "support/test_runtime.h"

namespace qz::frontends {
namespace {

machine::Image Plain(machine::Rgb colour) {
  return {machine::kScreenWidth, machine::kScreenHeight,
          std::vector<machine::Rgb>(
              static_cast<std::size_t>(machine::kScreenWidth) * machine::kScreenHeight, colour)};
}
// Looks at the whole picture, so one dot of another colour, such as a mark drawn over a blank, is
// enough to fail.
bool AllOf(const machine::Image& frame, machine::Rgb colour) {
  return std::all_of(frame.pixels.begin(), frame.pixels.end(),
                     [&](machine::Rgb p) { return p == colour; });
}

// Two plain pictures of different colours: a dot that differs from both is an overlay's, and a
// picture held back is told from the current one. The spotlight test reads its dimming from the
// blue of kA.
const machine::Image kA = Plain({0, 0, 170});
const machine::Image kB = Plain({0, 170, 0});

struct Drawn {
  machine::Image show, live;
};
// Both pictures start as copies of the same one, so whatever differs from it afterwards was put
// there by the controls.
Drawn Both(ShowControls& p, const machine::Image& picture, double now = 0) {
  Drawn d{picture, picture};
  p.decorateShow(d.show, now);
  p.decorateLive(d.live, now);
  return d;
}

TEST(ShowOverlays, WithTheViewThePresentersOverlaysAreOnTheViewOnly) {
  machine::Machine machine;
  ShowControls p(machine, false);
  // The second flag is the one that changes within this test: true sends the overlays to the view,
  // false brings them back to the show.
  p.setView(true, true);
  // The key list, a step number typed, a message: all on the view.
  for (const char* keys : {"?", "4"}) {
    SCOPED_TRACE(keys);
    p.type(keys, false, 0);
    const Drawn d = Both(p, kA);
    EXPECT_EQ(d.show.pixels, kA.pixels);
    EXPECT_NE(d.live.pixels, kA.pixels);
    EXPECT_TRUE(p.liveDecorated());
    EXPECT_FALSE(p.showDecorated());
    // Escape puts the overlay away again, so that the next key, and the message after the loop,
    // are judged on their own.
    p.press(HostKey::Escape, false, false, false, 0);
  }
  p.say("saved qzpresent-0001.png", 0);
  EXPECT_EQ(Both(p, kA).show.pixels, kA.pixels);
  EXPECT_NE(Both(p, kA).live.pixels, kA.pixels);
  // The same without the view: on the show, as on one screen.
  p.setView(true, false);
  // Nothing new is said here. The message from above is still current at time 0 and moves to the
  // show once the view is gone.
  EXPECT_NE(Both(p, kA).show.pixels, kA.pixels);
  EXPECT_TRUE(p.showDecorated());
  // Moves the controls' time past the end of the message. The text itself is then dropped as well,
  // not just left undrawn.
  p.update(10);
  EXPECT_EQ(Both(p, kA, 10).show.pixels, kA.pixels) << "the message runs out";
  EXPECT_TRUE(p.message().empty());
}

TEST(ShowOverlays, FreezeKeepsTheShowsPictureWhileTheViewGoesOn) {
  machine::Machine machine;
  ShowControls p(machine, false);
  p.setView(true, true);
  Both(p, kA);
  // F toggles: this press holds the show's picture, the second lets go, and the third holds it
  // again for the check on closing.
  p.type("f", false, 0);
  Drawn d = Both(p, kA);
  EXPECT_EQ(d.show.pixels, kA.pixels);
  d = Both(p, kB);
  EXPECT_EQ(d.show.pixels, kA.pixels) << "frozen on the picture of the freeze";
  // One dot in the bottom left corner is compared, because the mark for the freeze changes other
  // parts of the view's picture.
  EXPECT_EQ(d.live.at(0, 399), kB.at(0, 399)) << "the view's picture goes on";
  EXPECT_NE(d.live.pixels, kB.pixels) << "marked frozen";
  p.type("f", false, 0);
  d = Both(p, kB);
  EXPECT_EQ(d.show.pixels, kB.pixels) << "F again shows where the show is";
  EXPECT_EQ(d.live.pixels, kB.pixels);
  // Closing the view lets go: nobody would see where the show went on.
  p.type("f", false, 0);
  Both(p, kA);
  // The close has to clear the freeze by itself, as no further F is pressed before the show is
  // expected to follow kB.
  p.viewClosed(0);
  EXPECT_FALSE(p.state().frozen);
  EXPECT_EQ(Both(p, kB).show.at(0, 399), kB.at(0, 399));
}

TEST(ShowOverlays, BlankOnTheShowMarkedOnTheView) {
  machine::Machine machine;
  ShowControls p(machine, false);
  p.setView(true, true);
  struct Case {
    const char* key;
    machine::Rgb colour;
  };
  // B and the full stop both give black, W gives white. Each round ends its own blank with Escape,
  // so the next key starts from an ordinary picture.
  for (const Case c : {Case{"b", {0, 0, 0}}, Case{".", {0, 0, 0}}, Case{"w", {255, 255, 255}}}) {
    SCOPED_TRACE(c.key);
    p.type(c.key, false, 0);
    const Drawn d = Both(p, kA);
    EXPECT_TRUE(AllOf(d.show, c.colour));
    EXPECT_EQ(d.live.at(0, 399), kA.at(0, 399)) << "the view shows the show";
    EXPECT_NE(d.live.pixels, kA.pixels) << "and marks the blank";
    // Esc in fullscreen ends the blank, asks nothing of the window, moves nothing.
    EXPECT_TRUE(p.takesEscape());
    // The same key gives two results in turn. With a blank up, the first Escape is used on the
    // blank and returns None even in fullscreen; with nothing left to end, the second returns
    // LeaveFullscreen. takesEscape tells beforehand which it will be.
    EXPECT_EQ(p.press(HostKey::Escape, false, false, true, 0), ControlAction::None);
    EXPECT_EQ(Both(p, kA).show.pixels, kA.pixels);
    EXPECT_FALSE(p.takesEscape());
    EXPECT_EQ(p.press(HostKey::Escape, false, false, true, 0), ControlAction::LeaveFullscreen);
  }
}

TEST(ShowOverlays, TheAudiencesPointerAndCaptionsAreOnTheShowOnly) {
  machine::Machine machine;
  ShowControls p(machine, false);
  p.setView(true, true);
  p.viewPointer(GraphicsPoint{320, 200}, 0);
  Drawn d = Both(p, kA);
  EXPECT_NE(d.show.at(320, 200), kA.at(320, 200));
  EXPECT_EQ(d.show.at(100, 100), kA.at(100, 100));
  EXPECT_EQ(d.live.pixels, kA.pixels);
  // L changes how the same point is drawn without moving it. Before, the dot at the point was
  // painted and the rest left alone; now the middle is left alone and the rest is dimmed.
  p.type("l", false, 0);
  d = Both(p, kA);
  EXPECT_EQ(d.show.at(320, 200), kA.at(320, 200)) << "the spotlight's middle";
  EXPECT_LT(d.show.at(20, 20).b, kA.at(20, 20).b) << "dimmed around it";
  // L is not pressed again, so the spotlight goes because there is no longer a point to draw it
  // around.
  p.viewPointer(std::nullopt, 0);
  EXPECT_EQ(Both(p, kA).show.pixels, kA.pixels);
  EXPECT_TRUE(machine.keys.empty()) << "the host's keys never reach the program";
}

TEST(ShowCaptions, TheEnglishOfTheScreenOverTheShowNotOnTheView) {
  test::TestSettings settings = test::DefaultSettings();
  settings.passes = 1;
  settings.environment = test::EnvironmentOf({{"DAT", QZ_SOURCE_DIR "/assets"}});
  // Filled in later because of a circle: the hook must be in the settings before they are moved
  // into the runtime, while the controls need the runtime's machine. The pointer must be set
  // before run starts, since the hook follows it without a check.
  ShowControls* presenter = nullptr;
  std::string atStep4;
  bool drawnOnlyOnTheShow = false;
  // Captions are read and drawn from inside the run, while the program stands at the step. The
  // results are kept in the locals above and judged once run has returned.
  settings.onStep = [&](const runtime::StepInfo& step, const machine::Machine&) {
    // The test on atStep4 keeps the first text found, so a later call at the same step does not
    // replace it.
    if (step.passStep != 4 || !atStep4.empty()) return;
    // Goes far past time 0, so that a message given then has run out. One left on the view would
    // make the live picture differ from kA and fail the comparison below.
    presenter->update(100.0 * step.step);
    atStep4 = presenter->captions();
    Drawn d = Both(*presenter, kA);
    drawnOnlyOnTheShow = d.show.pixels != kA.pixels && d.live.pixels == kA.pixels;
  };
  test::TestRuntime t(std::move(settings));
  ShowControls p(t.machine(), false);
  p.attach(nullptr, nullptr, nullptr, &t.runtime());
  p.setView(true, true);
  presenter = &p;
  p.type("c", false, 0);
  ASSERT_EQ(t.runtime().run(program::driver::Start), 0);
  EXPECT_NE(atStep4.find("Declining efficiency"), std::string::npos) << atStep4;
  EXPECT_LE(std::count(atStep4.begin(), atStep4.end(), '\n'), 8);
  EXPECT_TRUE(drawnOnlyOnTheShow);
}

TEST(ShowControlsMouse, ClicksOutsideTheProgramsHitAreasMove) {
  struct Case {
    int x, y;
    PointerButton button;
    std::optional<runtime::StepKind> prompt;
    bool locked;
    std::optional<Move> move;
  };
  const auto L = PointerButton::Left, R = PointerButton::Right;
  const auto Pause = runtime::StepKind::Pause, Quit = runtime::StepKind::Quit;
  for (const Case& c : {
           // Whether a dot is a target depends on the prompt: (10, 390) is left to the program at
           // Pause but moves forward at Quit, and (125, 390) is the other way round. The right
           // button goes back even on Ready, and locked stops both buttons.
           Case{320, 200, L, Pause, false, Move::Forward},
           Case{10, 390, L, Pause, false, std::nullopt},    // Ready
           Case{39, 399, L, Pause, false, std::nullopt},    // Ready's last dot
           Case{40, 390, L, Pause, false, Move::Forward},   // just past it
           Case{125, 390, L, Pause, false, Move::Forward},  // Yes is no target at a pause
           Case{125, 390, L, Quit, false, std::nullopt},    // Yes
           Case{160, 390, L, Quit, false, std::nullopt},    // N o
           Case{10, 390, L, Quit, false, Move::Forward},
           Case{10, 390, L, std::nullopt, false, std::nullopt},  // read at the next prompt
           Case{10, 390, R, Pause, false, Move::Back},
           Case{320, 200, R, Quit, false, Move::Back},
           Case{320, 200, L, Pause, true, std::nullopt},
           Case{320, 200, R, Pause, true, std::nullopt},
       }) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(PictureClickMove(c.x, c.y, c.button, c.locked, c.prompt), c.move);
  }
}

TEST(ShowControlsMouse, TheWheelMovesAndAReleaseFollowsItsPress) {
  machine::Machine machine;
  ShowControls p(machine, false);
  EXPECT_EQ(p.wheel(-1), Move::Forward);
  // The sign gives the direction, and a turn of 2 is still a single move back.
  EXPECT_EQ(p.wheel(2), Move::Back);
  EXPECT_EQ(p.pictureButton(320, 200, PointerButton::Left, true), Move::Forward);
  // The last argument is false for a release. It returns the move of its press, although a press
  // at this place would give none, so the program does not get half a click.
  EXPECT_EQ(p.pictureButton(10, 390, PointerButton::Left, false), Move::Forward)
      << "the release of the host's press is the host's, wherever it is";
  // The first release used up the press, so a second one has nothing to follow and is judged by
  // its place alone.
  EXPECT_EQ(p.pictureButton(10, 390, PointerButton::Left, false), std::nullopt);
  ShowControls locked(machine, true);
  EXPECT_EQ(locked.wheel(-1), std::nullopt);
}

TEST(HostPointer, StaysWhileHeldAndGivesWayWhenIdleOrAway) {
  HostPointer pointer;
  EXPECT_TRUE(pointer.mayFollowProgram(0));
  pointer.moved(10, true);
  // A move at 10 keeps the pointer for 2: it is still shown at 11.9 and gives way at exactly 12.
  // nextChange returns that moment itself, not the time left until it.
  EXPECT_TRUE(pointer.shown(11.9));
  EXPECT_FALSE(pointer.mayFollowProgram(11.9)) << "a step does not take it from the presenter";
  EXPECT_DOUBLE_EQ(pointer.nextChange(11), 12);
  EXPECT_TRUE(pointer.mayFollowProgram(12));
  pointer.moved(20, true);
  // Leaving ends the hold at once, at the very time of the move, without waiting until 22.
  pointer.left();
  EXPECT_TRUE(pointer.mayFollowProgram(20));
}

// A pass's steps, for the checks on step numbers.
class ShowControlsWithAlbum : public ::testing::Test {
 protected:
  // Static because the constructor calls it while album_ is still being made.
  static runtime::RunSettings Settings() {
    runtime::RunSettings settings = test::DefaultSettings();
    settings.environment = test::EnvironmentOf({{"DAT", QZ_SOURCE_DIR "/assets"}});
    return settings;
  }
  ShowControlsWithAlbum()
      : album_(Settings(), machine::ColourOrder::Default, true), presenter_(machine_, false) {
    presenter_.attach(&navigation_, nullptr, &album_, nullptr);
  }
  // The order matters: presenter_ is built from machine_ and is given pointers to album_ and
  // navigation_, so it is declared last and destroyed first.
  machine::Machine machine_;
  StepAlbum album_;
  NavigationSource navigation_{[] { return 0; }};
  ShowControls presenter_;
};

TEST_F(ShowControlsWithAlbum, AStepNumberPastThePassSaysSoAndStays) {
  const int length = album_.passLength();
  // Step 2 has to exist for the move further down.
  ASSERT_GT(length, 1);
  // Digits add up to one number until Enter, so two nines ask for step 99.
  for (const char* d : {"9", "9"}) presenter_.type(d, false, 0);
  presenter_.press(HostKey::Enter, false, false, false, 0);
  EXPECT_EQ(presenter_.message(), "no step 99: a pass has " + std::to_string(length) + " steps");
  // Lets the first message run out, so that an empty message below means that nothing new was
  // said.
  presenter_.update(10);
  presenter_.type("2", false, 10);
  presenter_.press(HostKey::Enter, false, false, false, 10);
  EXPECT_EQ(presenter_.message(), "") << "a step of the pass is a move, not a mistake";
  presenter_.type("0", false, 10);
  presenter_.press(HostKey::Enter, false, false, false, 10);
  EXPECT_EQ(presenter_.message(), "") << "0 Enter is taken back, as before";
}

}  // namespace
}  // namespace qz::frontends
