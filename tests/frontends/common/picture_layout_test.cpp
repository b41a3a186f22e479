/*
 * Checks how a 640 x 400 picture is fitted into an output area and how pointer positions pass
 * between window and graphics coordinates. A table gives LayoutPicture an output size, an aspect
 * and the smooth flag, and compares the rectangle and stage it returns. The pointer tests start
 * from fixed rectangles, so they run ToGraphics and FromGraphics without a layout call.
 */
#include <gtest/gtest.h>

#include "frontends/common/picture_layout.h"

namespace qz::frontends::window {
namespace {

struct LayoutCase {
  const char* name;
  Size output;
  Aspect aspect;
  bool smooth;
  Rect picture;
  // Where a row has a stage, it is a whole multiple of 640 x 400 on each axis: 1280 x 1200 is 2
  // across and 3 down.
  Size stage;  // empty: drawn straight
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PlacesThePicture) {
  const LayoutCase& c = GetParam();
  const PictureLayout layout = LayoutPicture(c.output, c.aspect, c.smooth);
  EXPECT_EQ(layout.picture, c.picture);
  EXPECT_EQ(layout.stage, c.stage);
}

// In SmoothFillsTheWidth 1000 / 640 is 1.5625, so the height is 400 x 1.5625 = 625, and the 375
// rows left over put 187 above. SmallerThanTheScreen shrinks although smooth is false, since not
// even factor 1 fits: 312.5 rows become 313, and the 87 left over put 43 above.
INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutTest,
    ::testing::Values(
        LayoutCase{"ExactDouble", {1280, 800}, Aspect::Wide, false, {0, 0, 1280, 800}, {}},
        LayoutCase{
            "CentredWithBorders", {1600, 1000}, Aspect::Wide, false, {160, 100, 1280, 800}, {}},
        // 3x would be 1920 x 1200: wide enough, but too tall.
        LayoutCase{
            "LargestWholeFactor", {1920, 1080}, Aspect::Wide, false, {320, 140, 1280, 800}, {}},
        LayoutCase{"SmoothFillsTheHeight",
                   {1920, 1080},
                   Aspect::Wide,
                   true,
                   {96, 0, 1728, 1080},
                   {1920, 1200}},
        LayoutCase{"SmoothAtAWholeFactorStaysCrisp",
                   {1280, 800},
                   Aspect::Wide,
                   true,
                   {0, 0, 1280, 800},
                   {}},
        LayoutCase{"SmoothFillsTheWidth",
                   {1000, 1000},
                   Aspect::Wide,
                   true,
                   {0, 187, 1000, 625},
                   {1280, 800}},
        // 4:3 keeps whole factors across and stretches only downwards.
        LayoutCase{
            "Standard", {1280, 960}, Aspect::Standard, false, {0, 0, 1280, 960}, {1280, 1200}},
        LayoutCase{"StandardCentred",
                   {1024, 768},
                   Aspect::Standard,
                   false,
                   {192, 144, 640, 480},
                   {640, 800}},
        LayoutCase{
            "SmallerThanTheScreen", {500, 400}, Aspect::Wide, false, {0, 43, 500, 313}, {640, 400}},
        LayoutCase{"NoOutput", {0, 0}, Aspect::Wide, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// At twice the size, 161.9 gives (161.9 - 160) / 2 = 0.95, still pixel 0, while 162 gives pixel 1.
// Each axis clamps on its own: (20, 500) becomes 0 across but keeps 200 down.
TEST(PointerMapping, BordersClampToTheNearestEdge) {
  const Rect picture{160, 100, 1280, 800};
  EXPECT_EQ(ToGraphics(picture, 160, 100), (GraphicsPoint{0, 0}));
  EXPECT_EQ(ToGraphics(picture, 161.9, 101.9), (GraphicsPoint{0, 0}));
  EXPECT_EQ(ToGraphics(picture, 162, 102), (GraphicsPoint{1, 1}));
  EXPECT_EQ(ToGraphics(picture, 1439.5, 899.5), (GraphicsPoint{639, 399}));
  EXPECT_EQ(ToGraphics(picture, 0, 0), (GraphicsPoint{0, 0}));
  EXPECT_EQ(ToGraphics(picture, 1599, 999), (GraphicsPoint{639, 399}));
  EXPECT_EQ(ToGraphics(picture, 20, 500), (GraphicsPoint{0, 200}));
  EXPECT_EQ(ToGraphics(picture, 800, -50), (GraphicsPoint{320, 0}));
}

// The window moves the host pointer to where the program put its pointer; the host
// then reports that spot in whole window pixels, which must map back onto the same
// graphics pixel, or the pointer would creep at every prompt.
TEST(PointerMapping, ProgramMovesSurviveTheRoundTrip) {
  for (const Rect picture :
       {Rect{0, 0, 640, 400}, Rect{160, 100, 1280, 800}, Rect{96, 0, 1728, 1080},
        Rect{0, 0, 1280, 960}, Rect{7, 3, 1000, 625}}) {
    for (int x = 0; x < machine::kScreenWidth; x += 7)
      for (int y = 0; y < machine::kScreenHeight; y += 13) {
        double px = 0, py = 0;
        FromGraphics(picture, {x, y}, px, py);
        // The cast drops the fraction, leaving a whole window pixel; the half added below then
        // tests the centre of that pixel.
        const int wx = static_cast<int>(px), wy = static_cast<int>(py);
        ASSERT_EQ(ToGraphics(picture, wx + 0.5, wy + 0.5), (GraphicsPoint{x, y}))
            << "picture " << picture.w << "x" << picture.h << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace qz::frontends::window
