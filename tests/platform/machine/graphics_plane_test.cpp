/*
 * Draws lines, boxes and filled boxes on a GraphicsPlane and reads the pixels back. Most tests go
 * through Drawn, which draws one shape on a new plane and returns its lit pixels as a set, so a
 * comparison catches missing and extra pixels alike. Clipping is checked in the same way, with
 * ends off the screen. Colour and the version counter are left out of those sets, so the tests
 * that need them hold a plane of their own.
 */
#include "platform/machine/graphics_plane.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

namespace qz::machine {
namespace {

using Points = std::set<std::pair<int, int>>;

// Every colour but 0 counts as lit, so a shape drawn in colour 0, or in 16, which is stored as 0,
// would look like no shape at all.
Points LitPixels(const GraphicsPlane& plane) {
  Points lit;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (plane.at(x, y) != 0) lit.insert({x, y});
  return lit;
}

// A new plane for each call keeps shapes apart. Colour 5 only has to be nonzero for LitPixels to
// see it.
Points Drawn(int x1, int y1, int x2, int y2, LineKind kind) {
  GraphicsPlane plane;
  plane.line(x1, y1, x2, y2, 5, kind);
  return LitPixels(plane);
}

TEST(GraphicsPlaneLine, BothEndsIncludedAndStepsRoundToNearest) {
  // 2/6 per step: offsets 0, 0.33, 0.67, 1, 1.33, 1.67, 2.
  EXPECT_EQ(Drawn(0, 0, 6, 2, LineKind::Line),
            (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}));
  // A line of length zero is still one pixel, because both ends are included.
  EXPECT_EQ(Drawn(3, 4, 3, 4, LineKind::Line), (Points{{3, 4}}));
  EXPECT_EQ(Drawn(10, 7, 10, 3, LineKind::Line),
            (Points{{10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}}));
}

// The slope of 1/2 in {0, 0, 4, 2} is the hard case: at x 1 and 3 the exact height is 0.5 and 1.5,
// and a tie rounded along the drawing direction would give other pixels on the way back.
TEST(GraphicsPlaneLine, ReverseDrawsTheSamePixels) {
  const int cases[][4] = {
      {0, 0, 6, 2}, {0, 0, 4, 2}, {5, 9, 1, 0}, {100, 50, 20, 399}, {0, 0, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " - " << c[2] << "," << c[3]);
    const Points forward = Drawn(c[0], c[1], c[2], c[3], LineKind::Line);
    EXPECT_EQ(forward, Drawn(c[2], c[3], c[0], c[1], LineKind::Line));
    // One pixel per step of the longer axis, both ends included: {100, 50, 20, 399} spans 80 by
    // 349 and so has 350 pixels.
    const int steps = std::max(std::abs(c[2] - c[0]), std::abs(c[3] - c[1])) + 1;
    EXPECT_EQ(forward.size(), static_cast<std::size_t>(steps));
  }
}

// A line that starts off the screen shows exactly the on-screen part of the same
// line drawn wholly on the screen.
TEST(GraphicsPlaneLine, ClippingKeepsTheVisiblePixels) {
  // The first four numbers are a line wholly on the screen; the shift then pushes part of it off.
  struct Case {
    int x1, y1, x2, y2, shiftX, shiftY;
  };
  const Case cases[] = {
      {0, 0, 600, 137, -300, 0},   // shallow, leaves on the left
      {10, 0, 170, 399, 0, -250},  // steep, leaves at the top
      {0, 0, 600, 137, 320, 0},    // leaves on the right
      {10, 0, 170, 399, 0, 200},   // leaves at the bottom
      {5, 390, 630, 3, -200, 100},
  };
  // Clipping must not restart the rounding at the screen's edge. In the first case the line enters
  // at x 0 with an exact height of 300 * 137 / 600 = 68.5, so a line begun afresh from a whole row
  // there could take different steps from the unclipped one.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2
                                    << " shifted " << c.shiftX << "," << c.shiftY);
    Points expected;
    for (auto [x, y] : Drawn(c.x1, c.y1, c.x2, c.y2, LineKind::Line)) {
      const int sx = x + c.shiftX, sy = y + c.shiftY;
      if (sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight) expected.insert({sx, sy});
    }
    EXPECT_EQ(
        Drawn(c.x1 + c.shiftX, c.y1 + c.shiftY, c.x2 + c.shiftX, c.y2 + c.shiftY, LineKind::Line),
        expected);
  }
}

// The diagonal crosses the screen from (0, 0) and leaves at the bottom after (399, 399), since the
// screen is wider than high. The short line from x -10 to 10 keeps x 0 to 10, which is 11 pixels.
TEST(GraphicsPlaneLine, FarOffScreenEndsAreClipped) {
  Points diagonal;
  for (int i = 0; i < kScreenHeight; ++i) diagonal.insert({i, i});
  EXPECT_EQ(Drawn(-100000, -100000, 100000, 100000, LineKind::Line), diagonal);
  EXPECT_EQ(Drawn(-10, 5, 10, 5, LineKind::Line).size(), 11u);

  // Extreme coordinates neither hang nor write anywhere but the screen.
  const int extremes[][4] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                             {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
                             {INT_MIN, 200, INT_MAX, 200},
                             {320, INT_MIN, 320, INT_MAX}};
  // INT_MAX - INT_MIN is 4294967295, more than a 32-bit int holds, so the drawing code must take
  // such differences in a wider type. No pixels are compared in this loop; the calls only have to
  // return.
  for (const auto& e : extremes) {
    GraphicsPlane plane;
    plane.line(e[0], e[1], e[2], e[3], 1, LineKind::Line);
    plane.line(e[0], e[1], e[2], e[3], 1, LineKind::Box);
    plane.line(e[0], e[1], e[2], e[3], 1, LineKind::FilledBox);
  }
  EXPECT_EQ(Drawn(INT_MIN, 200, INT_MAX, 200, LineKind::Line).size(), 640u);
}

// Each pair of corners spans a rectangle that misses the screen, so one list serves all three
// kinds. The last case crosses x 0 but stays above row 0.
TEST(GraphicsPlaneLine, WhollyOffScreenChangesNothing) {
  const int cases[][4] = {{-50, -50, -1, 300},
                          {640, 0, 900, 399},
                          {0, -5, 639, -1},
                          {0, 400, 639, 1000},
                          {-300, -100, 100, -500}};
  for (auto kind : {LineKind::Line, LineKind::Box, LineKind::FilledBox}) {
    for (const auto& c : cases) {
      GraphicsPlane plane;
      const auto before = plane.version();
      plane.line(c[0], c[1], c[2], c[3], 3, kind);
      EXPECT_TRUE(LitPixels(plane).empty());
      // The version counts changes to the picture, not calls: a shape with no visible pixel must
      // leave it alone.
      EXPECT_EQ(plane.version(), before);
    }
  }
}

TEST(GraphicsPlaneBox, OutlineWithCornersAnyCornerOrder) {
  Points outline;
  // The two loops both insert the corners and the set merges them: 22 + 12 - 4 = 30 pixels.
  for (int x = 10; x <= 20; ++x) outline.insert({{x, 10}, {x, 15}});
  for (int y = 10; y <= 15; ++y) outline.insert({{10, y}, {20, y}});
  EXPECT_EQ(Drawn(10, 10, 20, 15, LineKind::Box), outline);
  EXPECT_EQ(Drawn(20, 15, 10, 10, LineKind::Box), outline);
  EXPECT_EQ(Drawn(10, 15, 20, 10, LineKind::Box), outline);
}

TEST(GraphicsPlaneBox, ClippedEdgesStayOff) {
  // Only the right and bottom edges of this box are on the screen.
  Points visible;
  // The right edge is x 5 and the bottom edge y 5, each seen from 0 to 5. Clamping the corners to
  // the screen before drawing would wrongly add edges along x 0 and y 0.
  for (int i = 0; i <= 5; ++i) visible.insert({{5, i}, {i, 5}});
  EXPECT_EQ(Drawn(-5, -5, 5, 5, LineKind::Box), visible);
  // A box around the whole screen draws nothing on it.
  EXPECT_TRUE(Drawn(-1, -1, 640, 400, LineKind::Box).empty());
}

TEST(GraphicsPlaneBox, FilledBoxClippedAndReversed) {
  // Of the box from (630, 390) to (700, 500) only the last 10 columns and 10 rows are on the
  // screen, 100 pixels.
  Points corner;
  for (int y = 390; y < 400; ++y)
    for (int x = 630; x < 640; ++x) corner.insert({x, y});
  EXPECT_EQ(Drawn(700, 500, 630, 390, LineKind::FilledBox), corner);
  EXPECT_EQ(Drawn(-10, -10, 10000, 10000, LineKind::FilledBox).size(),
            static_cast<std::size_t>(kScreenWidth * kScreenHeight));
}

TEST(GraphicsPlane, ColourModulo16ClearAndVersion) {
  GraphicsPlane plane;
  auto version = plane.version();
  // Colours wrap modulo 16 for negative numbers too: 17 becomes 1, -1 becomes 15 and 16 becomes 0.
  // A plain % would leave -1 negative.
  plane.line(0, 0, 0, 0, 17, LineKind::Line);
  plane.line(1, 0, 1, 0, -1, LineKind::Box);
  plane.setPixel(2, 0, 16);
  plane.setPixel(-1, 0, 4);  // off the screen: ignored
  EXPECT_EQ(plane.at(0, 0), 1);
  EXPECT_EQ(plane.at(1, 0), 15);
  EXPECT_EQ(plane.at(2, 0), 0);
  EXPECT_GT(plane.version(), version);

  version = plane.version();
  plane.clear();
  EXPECT_TRUE(LitPixels(plane).empty());
  EXPECT_GT(plane.version(), version);
}

}  // namespace
}  // namespace qz::machine
