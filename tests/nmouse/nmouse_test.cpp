/*
 * Drives the mouse routines on a test machine and reads the effect back from its mouse device: the
 * number of driver calls, the pointer's visibility and its position. Button presses go the other
 * way, set on the device and read through MouseGetState. Each fixture test ends by hiding the
 * pointer.
 */
#include "nmouse/nmouse.h"

#include <gtest/gtest.h>

#include "platform/runtime/runtime_error.h"
#include "support/runtime_error_of.h"
#include "support/test_runtime.h"

namespace qz {
namespace {

class NMouse : public ::testing::Test {
 protected:
  // Runs before machine_ is destroyed, so a pointer left shown, as by the reset test, is hidden
  // while its machine still exists.
  void TearDown() override { program::nmouse::MouseHide(); }
  test::TestRuntime machine_;
  std::uint64_t calls() { return machine_.machine().mouse.calls(); }
};

TEST_F(NMouse, ShowAndHideReachTheDriverStrictlyAlternating) {
  // Later checks are relative to this count, so calls made during set-up do not matter.
  const auto start = calls();
  program::nmouse::MouseHide();  // never shown: no call
  EXPECT_EQ(calls(), start);
  program::nmouse::MouseShow();
  program::nmouse::MouseShow();
  // Two shows add one call; the two hides below bring the total to two.
  EXPECT_EQ(calls(), start + 1);
  EXPECT_EQ(program::nmouse::PointerFlag(), -1);
  EXPECT_TRUE(machine_.machine().mouse.pointerShown());
  program::nmouse::MouseHide();
  program::nmouse::MouseHide();
  EXPECT_EQ(calls(), start + 2);
  EXPECT_EQ(program::nmouse::PointerFlag(), 0);
  EXPECT_FALSE(machine_.machine().mouse.pointerShown());
}

TEST_F(NMouse, ResetDoesNotTouchTheVisibilityFlag) {
  program::nmouse::MouseShow();
  std::int16_t status = 0;
  program::nmouse::MouseReset(status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(program::nmouse::PointerFlag(), -1);
}

TEST_F(NMouse, SetPosTakesYFirstAndGetStateReportsButtons) {
  // Two different values, so that swapped coordinates would show.
  std::int16_t y = 391, x = 7;
  program::nmouse::MouseSetPos(y, x);
  EXPECT_EQ(machine_.machine().mouse.x(), 7);
  EXPECT_EQ(machine_.machine().mouse.y(), 391);

  std::int16_t gy = 0, gx = 0, left = 0, right = 0;
  program::nmouse::MouseGetState(gy, gx, left, right);
  EXPECT_EQ(gy, 391);
  EXPECT_EQ(gx, 7);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);

  // The first argument picks the button, true for left; the second presses it.
  machine_.machine().mouse.hostButton(true, true);
  program::nmouse::MouseGetState(gy, gx, left, right);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, 0);
  machine_.machine().mouse.hostButton(false, true);
  program::nmouse::MouseGetState(gy, gx, left, right);
  EXPECT_EQ(right, -1);
}

TEST_F(NMouse, PressAndReleaseInformationCheckTheButtonNumber) {
  // The values on either side of 0 and 1 raise error 5 before the driver is called.
  for (std::int16_t bad : {std::int16_t{-1}, std::int16_t{2}}) {
    std::int16_t button = bad, y = 0, x = 0, p4 = 11, p5 = 12;
    const auto start = calls();
    EXPECT_EQ(
        test::RuntimeErrorOf([&] { program::nmouse::MouseButtonPress(button, y, x, p4, p5); }), 5);
    EXPECT_EQ(
        test::RuntimeErrorOf([&] { program::nmouse::MouseButtonRelease(button, y, x, p4, p5); }),
        5);
    EXPECT_EQ(calls(), start);
  }
  std::int16_t button = 0, y = 0, x = 0, p4 = 11, p5 = 12;
  program::nmouse::MouseButtonPress(button, y, x, p4, p5);
  EXPECT_EQ(p4, 11);  // neither read nor written
  EXPECT_EQ(p5, 12);
}

TEST(NMouseWithoutDriver, ResetReportsZero) {
  test::TestRuntime machine(test::DefaultSettings(), machine::ColourOrder::Default, false);
  // Starts nonzero, so the 0 expected below must come from the call.
  std::int16_t status = 99;
  program::nmouse::MouseReset(status);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qz
