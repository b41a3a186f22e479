#include <gtest/gtest.h>

#include "frontends/common/overlay.h"

namespace qz::frontends::window {
namespace {

constexpr machine::Rgb kGround{0, 0, 170};
constexpr int kWidth = 640, kHeight = 400;

machine::Image Ground() {
  machine::Image image{kWidth, kHeight, {}};
  image.pixels.assign(kWidth * kHeight, kGround);
  return image;
}

int Changed(const machine::Image& image) {
  int n = 0;
  for (const machine::Rgb& p : image.pixels) n += p != kGround;
  return n;
}

int ShapeDots() {
  int n = 0;
  for (std::string_view row : kPointerShape)
    for (char c : row) n += c != ' ';
  return n;
}

TEST(Pointer, TipAtThePositionOutlinedAndFilled) {
  machine::Image image = Ground();
  DrawPointer(image, 100, 50);
  EXPECT_EQ(image.at(100, 50), kPointerOutline);
  EXPECT_EQ(image.at(101, 52), kPointerFill);
  EXPECT_EQ(image.at(99, 50), kGround);
  EXPECT_EQ(Changed(image), ShapeDots());
}

// The prompts put the pointer on row 25 and the host can push it to any edge.
TEST(Pointer, ClippedAtTheScreenEdges) {
  for (const auto& [x, y] : {std::pair{639, 399}, std::pair{7, 391}, std::pair{635, 0}}) {
    machine::Image image = Ground();
    DrawPointer(image, x, y);
    EXPECT_EQ(image.at(x, y), kPointerOutline);
    EXPECT_LT(Changed(image), ShapeDots());
  }
}

TEST(Cursor, BarAtTheBottomOfItsCell) {
  machine::Image image = Ground();
  DrawCursor(image, {3, 10, true}, machine::kClearAttribute);
  EXPECT_EQ(Changed(image), 8 * kCursorBarHeight);
  const machine::Rgb white{255, 255, 255};
  EXPECT_EQ(image.at(72, 46), white);
  EXPECT_EQ(image.at(79, 47), white);
  EXPECT_EQ(image.at(72, 45), kGround);
  EXPECT_EQ(image.at(80, 47), kGround);

  // After printing into column 80 the cursor waits in that cell.
  machine::Image last = Ground();
  DrawCursor(last, {25, 81, true}, machine::kClearAttribute);
  EXPECT_EQ(Changed(last), 8 * kCursorBarHeight);
  EXPECT_EQ(last.at(639, 399), white);
}

// The bar shows on every cell: in the cell's colour, never black on black, and dark
// on a lit reverse cell.
TEST(Cursor, VisibleOnAnyCell) {
  EXPECT_EQ(CursorColour(machine::AttributeForColourCode(6)), (machine::Rgb{255, 255, 0}));
  EXPECT_EQ(CursorColour(machine::AttributeForColourCode(0)), (machine::Rgb{255, 255, 255}));
  EXPECT_EQ(CursorColour(machine::AttributeForColourCode(15)), (machine::Rgb{0, 0, 0}));
  EXPECT_EQ(CursorColour(machine::AttributeForColourCode(8)), (machine::Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace qz::frontends::window
