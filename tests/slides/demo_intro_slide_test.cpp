#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slides/graphics_capture.h"
#include "slides/slides.h"

namespace qz {
namespace {

using namespace test;

constexpr int kWhite = 7;
constexpr int kRed = 4;
constexpr int kMinusPosition = 6;

int WordX(int i) { return 204 + 28 * i; }

TEST(DemoIntroSlide, ShowsTheTwoLinesWithTheWordAtItsOnePause) {
  const SlideRun run = RunSlide(program::slides::DemoIntroSlide);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 1u);
  const Frame& f = run.steps[0];
  EXPECT_EQ(f.palette, PaletteWith({{0, 0xA99}}));
  std::vector<Expected> items = {Text({72, 164, 231, 195}, kWhite, 2, 2)};
  for (int i = 1; i <= 8; ++i)
    items.push_back(Text({WordX(i), 164, WordX(i) + 31, 195}, kRed, 2, 2));
  items.push_back(Text({456, 164, 551, 195}, kWhite, 2, 2));
  items.push_back(Text({72, 204, 551, 235}, kWhite, 2, 2));
  ExpectPicture(f, items, "introduction");
  EXPECT_TRUE(TextAboveRow25Blank(f));
}

// The user-defined glyphs are cell outlines: each character's left edge is where it
// starts, 28 pixels after the one before, so the 32-pixel glyphs overlap by 4. The
// minus sign, an ordinary character, sits alone at position 6.
TEST(DemoIntroSlide, DrawsTheWordOneCharacterAtATimeAt28PixelPitch) {
  const Frame f = RunSlide(program::slides::DemoIntroSlide).steps.at(0);
  for (int i = 1; i <= 8; ++i) {
    if (i == kMinusPosition) continue;
    const bool afterOutline = i - 1 != kMinusPosition;
    for (int y = 166; y <= 193; ++y) {
      if (afterOutline) {
        EXPECT_NE(f.at(WordX(i) - 1, y), kRed) << "character " << i << " y " << y;
      }
      EXPECT_EQ(f.at(WordX(i), y), kRed) << "character " << i << " y " << y;
      EXPECT_EQ(f.at(WordX(i) + 1, y), kRed) << "character " << i << " y " << y;
    }
  }
  // Character 5's right edge lies on the minus sign's first 4 columns; the sign's own
  // dots lie between it and character 7.
  const int minus = WordX(kMinusPosition);
  EXPECT_EQ(f.at(minus + 3, 180), kRed);
  int minusDots = 0;
  for (int y = 164; y <= 195; ++y)
    for (int x = minus + 4; x < WordX(kMinusPosition + 1); ++x) minusDots += f.at(x, y) == kRed;
  EXPECT_GT(minusDots, 0);
  // The last character's right edge lies under "による", which starts at 456.
  EXPECT_EQ(f.at(WordX(8) + 30, 180), kRed);
}

TEST(DemoIntroSlide, RestoresThePaletteAndLeavesTheTexts) {
  const SlideRun run = RunSlide(program::slides::DemoIntroSlide);
  ASSERT_EQ(run.steps.size(), 1u);
  EXPECT_EQ(run.end.palette, DefaultPalette());
  EXPECT_EQ(run.end.pixels, run.steps[0].pixels);
  EXPECT_FALSE(GraphicsAllZero(run.end));
  EXPECT_TRUE(TextAboveRow25Blank(run.end));
}

}  // namespace
}  // namespace qz
