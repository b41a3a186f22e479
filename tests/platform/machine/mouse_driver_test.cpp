/*
 * Drives MouseDriver from its two sides: the program's numbered calls, made through Call, and the
 * host's input through hostMove and hostButton. Both sides share one pointer position, its limits
 * and the button state, and the tests check what each side sees of the other. A call answers in
 * the same registers that carried its arguments, with x in CX and y in DX where a position is
 * meant.
 */
#include "platform/machine/mouse_driver.h"

#include <gtest/gtest.h>

namespace qz::machine {
namespace {

// AX carries the function number: 0 resets, 1 shows and 2 hides the pointer, 3 reads the state, 4
// sets the position, 5 to 8 report presses and releases, 16 and 17 limit x and y. Registers the
// driver leaves alone come back as they were passed.
RegisterBlock Call(MouseDriver& driver, int ax, int bx = 0, int cx = 0, int dx = 0) {
  RegisterBlock regs{static_cast<std::int16_t>(ax), static_cast<std::int16_t>(bx),
                     static_cast<std::int16_t>(cx), static_cast<std::int16_t>(dx)};
  driver.call(regs);
  return regs;
}

TEST(MouseDriver, ResetReportsTheDriver) {
  MouseDriver driver;
  // Shown first, so that the reset has something to hide.
  Call(driver, 1);
  const auto regs = Call(driver, 0);
  EXPECT_EQ(regs[reg::kAx], -1);
  EXPECT_EQ(regs[reg::kBx], 2);
  EXPECT_FALSE(driver.pointerShown());
}

TEST(MouseDriver, NotInstalledAnswersResetWithZeroAndIgnoresTheRest) {
  MouseDriver driver(false);
  EXPECT_FALSE(driver.installed());
  // AX 0 instead of -1 is how a program learns that there is no driver; the other registers must
  // come back untouched.
  const auto reset = Call(driver, 0, 7, 8, 9);
  EXPECT_EQ(reset, (RegisterBlock{0, 7, 8, 9}));
  driver.hostButton(true, true);
  // Function 3 is among these, yet stateReads stays 0: calls to a driver that is not installed are
  // not counted.
  for (int function : {1, 3, 4, 5, 6, 16, 17}) {
    const auto regs = Call(driver, function, 11, 22, 33);
    EXPECT_EQ(regs, (RegisterBlock{static_cast<std::int16_t>(function), 11, 22, 33}))
        << "function " << function;
  }
  EXPECT_FALSE(driver.pointerShown());
  EXPECT_FALSE(driver.takeProgramMove());
  EXPECT_EQ(driver.stateReads(), 0u);
}

TEST(MouseDriver, ShowAndHide) {
  MouseDriver driver;
  EXPECT_FALSE(driver.pointerShown());
  Call(driver, 1);
  EXPECT_TRUE(driver.pointerShown());
  Call(driver, 2);
  EXPECT_FALSE(driver.pointerShown());
}

TEST(MouseDriver, StateGivesButtonsAndPosition) {
  MouseDriver driver;
  driver.hostMove(17, 391);
  auto regs = Call(driver, 3);
  EXPECT_EQ(regs, (RegisterBlock{0, 0, 17, 391}));
  // With true as first argument the button is the one reported in AX, with false the one in BX.
  // The second argument is whether it is down.
  driver.hostButton(true, true);
  regs = Call(driver, 3);
  EXPECT_EQ(regs, (RegisterBlock{kButtonDown, 0, 17, 391}));
  driver.hostButton(false, true);
  driver.hostButton(true, false);
  regs = Call(driver, 3);
  EXPECT_EQ(regs, (RegisterBlock{0, kButtonDown, 17, 391}));
  EXPECT_EQ(driver.stateReads(), 3u);
}

// Only function 3 marks host input as read. Only a real change by the host marks it unread: a move
// to the same place, a repeated press or the program's own move does not.
TEST(MouseDriver, HostInputIsUnreadUntilTheStateIsAsked) {
  MouseDriver driver;
  EXPECT_FALSE(driver.hostInputUnread());
  driver.hostMove(320, 200);  // where it already is
  EXPECT_FALSE(driver.hostInputUnread());
  driver.hostMove(20, 391);
  EXPECT_TRUE(driver.hostInputUnread());
  Call(driver, 3);
  EXPECT_FALSE(driver.hostInputUnread());
  driver.hostButton(true, true);
  Call(driver, 5);  // the presses, not the state
  EXPECT_TRUE(driver.hostInputUnread());
  Call(driver, 3);
  driver.hostButton(true, true);  // still held: nothing new
  Call(driver, 4, 0, 7, 391);     // the program's own move
  EXPECT_FALSE(driver.hostInputUnread());
  // The pointer was at x 7 after function 4, so clamping 2000 to 639 still changes its position.
  driver.hostMove(2000, 391);  // clamped onto the edge: a move all the same
  EXPECT_TRUE(driver.hostInputUnread());
}

TEST(MouseDriver, SetPositionIsClampedAndReported) {
  MouseDriver driver;
  Call(driver, 4, 0, 7, 391);
  EXPECT_EQ(driver.x(), 7);
  EXPECT_EQ(driver.y(), 391);
  EXPECT_TRUE(driver.takeProgramMove());
  // Asking takes the flag: it answers true once for a program move and then false until the next
  // one.
  EXPECT_FALSE(driver.takeProgramMove());
  Call(driver, 4, 0, 900, -5);
  EXPECT_EQ(driver.x(), 639);
  EXPECT_EQ(driver.y(), 0);
  EXPECT_TRUE(driver.takeProgramMove());
  driver.hostMove(100, 100);
  EXPECT_FALSE(driver.takeProgramMove());  // the host's moves are not the program's
}

// Function 16 limits x to 100-200 and function 17 limits y to 50-300. The limits bind the host's
// moves and the program's alike, and the pointer, which starts at (320, 200), is pulled to x 200
// without any move.
TEST(MouseDriver, MovementRangeLimitsEveryMove) {
  MouseDriver driver;
  Call(driver, 16, 0, 100, 200);
  Call(driver, 17, 0, 300, 50);  // reversed limits are taken in order
  EXPECT_EQ(driver.x(), 200);    // the pointer moved into the new range at once
  EXPECT_EQ(driver.y(), 200);
  driver.hostMove(0, 399);
  EXPECT_EQ(driver.x(), 100);
  EXPECT_EQ(driver.y(), 300);
  Call(driver, 4, 0, 250, 10);
  EXPECT_EQ(driver.x(), 200);
  EXPECT_EQ(driver.y(), 50);
  Call(driver, 0);  // reset: the whole screen again
  driver.hostMove(639, 399);
  EXPECT_EQ(driver.x(), 639);
  EXPECT_EQ(driver.y(), 399);
}

// Functions 5 and 6 give presses and releases of the AX button, 7 and 8 those of the other.
TEST(MouseDriver, PressAndReleaseInformationCountsSinceTheLastCall) {
  MouseDriver driver;
  driver.hostMove(10, 20);
  driver.hostButton(true, true);
  driver.hostButton(true, false);
  driver.hostMove(30, 40);
  driver.hostButton(true, true);
  driver.hostButton(true, true);  // still down: no new press
  driver.hostMove(50, 60);
  driver.hostButton(false, true);
  driver.hostButton(false, false);

  struct Case {
    int function;
    RegisterBlock expected;  // AX the button now, BX count, CX/DX of the last one
  };
  const Case cases[] = {
      {5, {kButtonDown, 2, 30, 40}}, {5, {kButtonDown, 0, 30, 40}}, {6, {kButtonDown, 1, 10, 20}},
      {6, {kButtonDown, 0, 10, 20}}, {7, {0, 1, 50, 60}},           {8, {0, 1, 50, 60}},
      {8, {0, 0, 50, 60}},
  };
  // The order of the cases matters, as all of them use one driver. Asking sets the count back to 0
  // but keeps the last position, so function 5 first gives 2 presses at (30, 40) and then 0 at the
  // same place.
  for (const auto& c : cases) {
    const auto regs = Call(driver, c.function);
    EXPECT_EQ(regs, c.expected) << "function " << c.function;
  }
}

}  // namespace
}  // namespace qz::machine
