/*
 * Checks the sheet of labelled thumbnails under a heading, first as bare layout arithmetic and
 * then in the dots of the finished image. A sheet is made for a fixed number of steps, takes its
 * pictures by index through add and is drawn by image; the tests look for the results at the
 * rectangles that its layout gives. The background is read from a dot near the sheet's edge
 * instead of being written down here, and whatever differs from it counts as ink.
 */
#include "frontends/export/contact_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/graphics_plane.h"

namespace qz::frontends {
namespace {

machine::Image Solid(machine::Rgb colour) {
  machine::Image image{machine::kScreenWidth, machine::kScreenHeight, {}};
  image.pixels.assign(static_cast<std::size_t>(machine::kScreenWidth) * machine::kScreenHeight,
                      colour);
  return image;
}

// Within the rounding of the scaling filter.
bool Near(machine::Rgb a, machine::Rgb b) {
  return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// The right and bottom edges are exclusive, so a rectangle may end exactly at the sheet's width or
// height.
bool Inside(const PixelRect& r, const SheetLayout& l) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= l.width && r.y + r.height <= l.height;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one from 0 with
// width 10 and one starting at 10 are apart.
bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(ContactSheetLayout, PutsEveryStepInItsOwnCellInReadingOrder) {
  struct Case {
    int steps, columns, rows;
  };
  // Up to six steps the columns follow the count in one row. The seventh starts a second row, 29
  // leave one cell of 30 empty, and 120 fill twenty rows.
  for (const Case c : {Case{1, 1, 1}, Case{5, 5, 1}, Case{6, 6, 1}, Case{7, 6, 2}, Case{29, 6, 5},
                       Case{120, 6, 20}}) {
    const SheetLayout l = ContactSheetLayout(c.steps);
    EXPECT_EQ(l.columns, c.columns) << c.steps;
    EXPECT_EQ(l.rows, c.rows) << c.steps;
    std::vector<PixelRect> taken;
    for (int i = 0; i < c.steps; ++i) {
      const PixelRect t = l.thumbnail(i);
      const PixelRect label = l.label(i);
      ASSERT_TRUE(Inside(t, l) && Inside(label, l)) << c.steps << " steps, index " << i;
      // Multiplied out to be exact in whole numbers, where a division would round a wrong shape
      // away.
      EXPECT_EQ(t.width * 10, t.height * 16) << "16:10";
      for (const auto& other : taken) {
        EXPECT_FALSE(Overlap(t, other)) << c.steps << " steps, index " << i;
        EXPECT_FALSE(Overlap(label, other)) << c.steps << " steps, index " << i;
      }
      taken.push_back(t);
      taken.push_back(label);
      // Inside a row each thumbnail is further right at the same height. An index that divides by
      // the columns starts a row: with six, index 6 must lie below index 5.
      if (i % l.columns != 0) {
        EXPECT_GT(t.x, l.thumbnail(i - 1).x);
        EXPECT_EQ(t.y, l.thumbnail(i - 1).y);
      } else if (i > 0) {
        EXPECT_GT(t.y, l.thumbnail(i - 1).y);
      }
    }
  }
}

TEST(ContactSheet, ShowsEachPictureInItsCellWithALabel) {
  // Eight are more than one row of six, so the second row keeps four empty cells for the last
  // loop.
  const std::vector<machine::Rgb> colours = {{255, 0, 0},     {0, 255, 0},   {0, 0, 255},
                                             {255, 255, 0},   {0, 255, 255}, {255, 0, 255},
                                             {119, 119, 119}, {170, 0, 0}};
  const int steps = static_cast<int>(colours.size());
  ContactSheet sheet(steps, "heading");
  for (int i = 0; i < steps; ++i)
    sheet.add(i, i + 1, "Slide " + std::to_string(i + 1), Solid(colours[i]));
  const machine::Image image = sheet.image();
  const SheetLayout& l = sheet.layout();
  ASSERT_EQ(image.width, l.width);
  ASSERT_EQ(image.height, l.height);

  const machine::Rgb ground = image.at(1, image.height - 2);
  for (int i = 0; i < steps; ++i) {
    const PixelRect t = l.thumbnail(i);
    // The whole thumbnail in the picture's colour, to its corners.
    for (const auto& [x, y] :
         {std::pair{t.x, t.y}, std::pair{t.x + t.width - 1, t.y + t.height - 1},
          std::pair{t.x + t.width / 2, t.y + t.height / 2}})
      EXPECT_TRUE(Near(image.at(x, y), colours[i])) << "step " << i + 1 << " at " << x << "," << y;
    // Its number and name are written under it.
    const PixelRect label = l.label(i);
    // Counting dots shows that something is written under the thumbnail, not what it says.
    int inked = 0;
    for (int y = label.y; y < label.y + label.height; ++y)
      for (int x = label.x; x < label.x + label.width; ++x) inked += image.at(x, y) != ground;
    EXPECT_GT(inked, 40) << "label of step " << i + 1;
  }
  // The cells after the last step stay empty.
  for (int i = steps; i < l.rows * l.columns; ++i) {
    const PixelRect t = l.thumbnail(i);
    // Goes one dot beyond the thumbnail on each side, where its frame would be, so an empty cell
    // may not have a frame either.
    for (int y = t.y - 1; y <= t.y + t.height; ++y)
      for (int x = t.x - 1; x <= t.x + t.width; ++x)
        ASSERT_EQ(image.at(x, y), ground) << "empty cell " << i << " at " << x << "," << y;
  }
}

TEST(ContactSheet, TheHeadingFitsTheSheetWhateverItsWidth) {
  // The export's heading, longer than a sheet of one or two steps is wide.
  const std::string heading = "QZ presentation: 1 step, exported by qzpresent 0.1.0";
  for (const int steps : {1, 2, 29}) {
    SCOPED_TRACE(steps);
    ContactSheet sheet(steps, heading);
    const machine::Image image = sheet.image();
    const machine::Rgb ground = image.at(1, 1);
    // The scan stops above this line, or the frame would be counted as part of the heading.
    const int top = sheet.layout().thumbnail(0).y - 1;  // the frame's line
    // These start inside out. With no ink at all both edge checks would pass, which is why the
    // count of inked dots is checked too.
    int left = image.width, right = -1, inked = 0;
    for (int y = 0; y < top; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.at(x, y) == ground) continue;
        ++inked;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GT(inked, 300) << "the heading is drawn";
    EXPECT_GE(left, SheetLayout::kGap / 2);
    EXPECT_LT(right, image.width - SheetLayout::kGap / 2) << "cut off at the right edge";
  }
}

TEST(ContactSheet, ThinLinesSurviveTheDownscaling) {
  // One-dot lines, as the diagrams and the prompt's letters have them, fade but stay,
  // wherever they fall between the thumbnail's dots.
  machine::Image picture = Solid({0, 0, 0});
  std::vector<int> lines;
  // Lines at 40, 113, 186 and so on to 551. The distance of 73 makes them fall at differing places
  // within a thumbnail's dot.
  for (int k = 0; k < 8; ++k) lines.push_back(40 + 72 * k + k);
  for (const int x : lines)
    for (int y = 0; y < machine::kScreenHeight; ++y)
      picture.pixels[static_cast<std::size_t>(y * machine::kScreenWidth + x)] = {255, 255, 255};
  ContactSheet sheet(1, "");
  sheet.add(0, 1, "Lines", picture);
  const machine::Image image = sheet.image();
  const PixelRect t = sheet.layout().thumbnail(0);
  const double scale = static_cast<double>(t.width) / machine::kScreenWidth;
  const int y = t.y + t.height / 2;
  for (const int line : lines) {
    const int at = t.x + static_cast<int>(line * scale);
    int brightest = 0;
    // The position was rounded down and the scaling may spread a line, so the neighbours on both
    // sides are looked at too. Red alone will do, as the picture is black and white.
    for (int x = at - 1; x <= at + 1; ++x) brightest = std::max<int>(brightest, image.at(x, y).r);
    EXPECT_GT(brightest, 60) << "line at " << line;
  }
}

}  // namespace
}  // namespace qz::frontends
