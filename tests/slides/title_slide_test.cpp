#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "slides/graphics_capture.h"
#include "slides/slides.h"

namespace qz {
namespace {

using namespace test;

constexpr int kCurtain = 8;
constexpr int kWipeSteps = 320;

TEST(TitleSlide, ShowsTheNamesAndTheDateOnBlueAtItsOnePause) {
  const SlideRun run = RunSlide(program::slides::TitleSlide);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 1u);
  const Frame& f = run.steps[0];
  EXPECT_EQ(f.kind, "pause");
  EXPECT_EQ(f.palette, PaletteWith({{0, 0x00E}, {kCurtain, 0x000}}));
  ExpectPicture(f,
                {
                    Text({32, 96, 607 + 15, 175}, 7, 4, 5),  // slanted up to 15 to the right
                    Text({352, 328, 639, 375}, 4, 3, 3),
                    Text({400, 320, 447, 335}, 4, 1, 1),
                    Text({16, 328, 175, 359}, 7, 2, 2),
                },
                "title at its pause");
  EXPECT_TRUE(TextAboveRow25Blank(f));
}

// The emblem's glyph is the outline of its cell, so its left edge shows the slant of
// every glyph line: line 0 shifted 15 pixels, line 15 not at all.
TEST(TitleSlide, SlantsTheSystemsNameLineByLine) {
  const Frame f = RunSlide(program::slides::TitleSlide).steps.at(0);
  for (int line = 0; line < 16; ++line) {
    const int shift = 15 - line;
    for (int y = 96 + 5 * line; y < 96 + 5 * line + 5; ++y) {
      EXPECT_NE(f.at(32 + shift - 1, y), 7) << "line " << line << " y " << y;
      for (int x = 32 + shift; x < 36 + shift; ++x)
        EXPECT_EQ(f.at(x, y), 7) << "line " << line << " x " << x << " y " << y;
    }
  }
  for (int x = 47; x <= 110; ++x) EXPECT_EQ(f.at(x, 96), 7) << "top line of the emblem, x " << x;
}

double WipeSeconds(std::int16_t delayFactor) {
  const SlideRun run = RunSlide(program::slides::TitleSlide, WithDelayFactor(delayFactor));
  return run.end.time - run.steps.at(0).time;
}

TEST(TitleSlide, WipeTakesTimeInProportionToTheDelayFactor) {
  const double atTen = WipeSeconds(10);
  ASSERT_GT(atTen, 0);
  EXPECT_NEAR(WipeSeconds(1), atTen / 10, 1e-9);
  EXPECT_NEAR(WipeSeconds(20), atTen * 2, 1e-9);
  // 400 x 100 counts need more than 16 bits.
  EXPECT_NEAR(WipeSeconds(400), atTen * 40, 1e-6);
  for (std::int16_t factor : {0, -1, -32768}) {
    EXPECT_EQ(WipeSeconds(factor), 0) << "delay factor " << factor;
  }
}

// A snap k - 1/2 steps into the wipe catches the screen with k steps drawn: the left
// curtain on the even columns 0 … 2(k - 1), the right one on the odd columns from 639
// down to 639 - 2(k - 1).
TEST(TitleSlide, WipeStripesTheScreenFromBothEdges) {
  const double perStep = WipeSeconds(10) / kWipeSteps;
  for (int k : {1, 2, 160, 161, 320}) {
    SCOPED_TRACE("after " + std::to_string(k) + " steps");
    const std::string script =
        "ready\nkey space\nwait " + std::to_string((k - 0.5) * perStep) + "\nsnap\n";
    SlideOptions options = WithScript(script);
    options.dumpName = std::to_string(k);
    const SlideRun run = RunSlide(program::slides::TitleSlide, options);
    ASSERT_EQ(run.steps.size(), 2u);
    const Frame& snap = run.steps[1];
    ASSERT_EQ(snap.kind, "snap");
    EXPECT_EQ(snap.palette, PaletteWith({{0, 0x00E}, {kCurtain, 0x000}}));
    const int reach = 2 * (k - 1);
    int wrongColumns = 0;
    for (int x = 0; x < kWidth; ++x) {
      const bool curtain = x % 2 == 0 ? x <= reach : x >= 639 - reach;
      int black = 0;
      for (int y = 0; y < kHeight; ++y) black += snap.at(x, y) == kCurtain;
      if (black != (curtain ? kHeight : 0) && wrongColumns++ < 5)
        ADD_FAILURE() << "column " << x << " has " << black << " curtain pixels";
    }
  }
}

TEST(TitleSlide, EndsBlankWithTheDefaultPalette) {
  for (std::int16_t factor : {10, 0}) {
    const SlideRun run = RunSlide(program::slides::TitleSlide, WithDelayFactor(factor));
    EXPECT_TRUE(GraphicsAllZero(run.end)) << "delay factor " << factor;
    EXPECT_EQ(run.end.palette, DefaultPalette()) << "delay factor " << factor;
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(run.end.code(25, c), 0x20) << "column " << c;
    EXPECT_TRUE(TextAboveRow25Blank(run.end));
  }
}

}  // namespace
}  // namespace qz
