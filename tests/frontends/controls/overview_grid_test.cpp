/*
 * Checks the arithmetic of a grid of step pictures both ways, from an index to its cell and from a
 * point back to the index, and then the shrinking of a picture, on one small enough to average by
 * hand.
 */
#include "frontends/controls/overview_grid.h"

#include <gtest/gtest.h>

namespace qz::frontends {
namespace {

TEST(OverviewGrid, CellsTileThePictureAndHitsFindThem) {
  for (const int count : {1, 29, 30, 31, 60}) {
    const OverviewGrid grid(count);
    SCOPED_TRACE(count);
    ASSERT_GE(grid.columns * grid.rows, count);
    for (int i = 0; i < count; ++i) {
      const Rect c = grid.cell(i), t = grid.thumbnail(i);
      EXPECT_GE(c.x, 0);
      EXPECT_LE(c.x + c.w, 640);
      EXPECT_LE(c.y + c.h, 384) << "the bottom line stays free";
      // The thumbnail inside its cell, 16:10, with room for its label below.
      EXPECT_TRUE(c.contains(t.x, t.y) && c.contains(t.x + t.w - 1, t.y + t.h + 16));
      EXPECT_NEAR(static_cast<double>(t.w) / t.h, 1.6, 0.05);
      EXPECT_EQ(grid.hit(c.x, c.y), i);
      EXPECT_EQ(grid.hit(c.x + c.w - 1, c.y + c.h - 1), i);
    }
  }
  const OverviewGrid pass(29);
  EXPECT_EQ(pass.columns, 6);
  EXPECT_EQ(pass.hit(639, 399), -1) << "the bottom line";
  EXPECT_EQ(pass.hit(639, 383), -1) << "the empty 30th cell";
  // Six columns over 640 dots put the left edge of column 3 at 320. Five rows over 384 are 76.8
  // high, rounded down, so y 76 is already the second row: 6 + 3 = 9.
  EXPECT_EQ(pass.hit(320, 0), 3);
  EXPECT_EQ(pass.hit(320, 76), 9);
}

TEST(Thumbnail, EachPixelIsTheMeanOfThoseUnderIt) {
  machine::Image picture{4, 2, std::vector<machine::Rgb>(8, machine::Rgb{0, 0, 0})};
  picture.pixels[0] = {200, 100, 40};
  picture.pixels[1] = {0, 100, 0};
  picture.pixels[4] = {0, 0, 40};
  picture.pixels[3] = {255, 255, 255};
  const machine::Image t = Thumbnail(picture, 2, 1);
  // The left pixel covers indices 0, 1, 4 and 5: red 200 / 4 = 50, green 200 / 4 = 50, blue 80 / 4
  // = 20. The right has one white of four, and 63.75 drops to 63.
  EXPECT_EQ(t.at(0, 0), (machine::Rgb{50, 50, 20}));
  EXPECT_EQ(t.at(1, 0), (machine::Rgb{63, 63, 63}));
}

}  // namespace
}  // namespace qz::frontends
