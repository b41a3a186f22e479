#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slides/graphics_capture.h"
#include "slides/slides.h"

namespace qz {
namespace {

using namespace test;

enum Slide { kProblems, kImprovement, kPurpose };
constexpr int kBackground[] = {0x9A9, 0x99A, 0xA99};

struct Row {
  Slide slide;
  Expected item;
  bool pause;
};

// The script's items by what they cover; continuation lines start with a full-width
// blank (two half-width units).
const std::vector<Row> kRows = {
    {kProblems, Text({32, 48, 415, 79}, 4, 3, 2), true},
    {kProblems, Text({96, 128, 479, 159}, 7, 4, 2), true},
    {kProblems, Text({96, 192, 479, 223}, 7, 4, 2), true},
    {kProblems, Text({96, 256, 479, 287}, 7, 4, 2), true},
    {kImprovement, Text({32, 48, 271, 79}, 4, 3, 2), true},
    {kImprovement, Text({32, 128, 607, 159}, 7, 2, 2), false},
    {kImprovement, Text({32, 176, 607, 207}, 7, 2, 2, 2), false},
    {kImprovement, Text({32, 224, 223, 255}, 7, 2, 2, 2), true},
    {kImprovement, Text({32, 272, 607, 303}, 7, 2, 2), true},
    {kPurpose, Text({32, 48, 511, 79}, 4, 3, 2), true},
    {kPurpose, Text({32, 128, 511, 159}, 7, 2, 2), true},
    {kPurpose, Text({32, 192, 543, 223}, 7, 2, 2), true},
    {kPurpose, Text({32, 256, 575, 287}, 7, 2, 2), true},
};

// At every pause exactly the slide's items up to that pause are there: the heading
// alone first, the improvement plan's three-line point at once, each on the slide's
// own background.
TEST(ProposalSlides, RevealsEachSlidePointByPoint) {
  const SlideRun run = RunSlide(program::slides::ProposalSlides);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 11u);
  std::size_t pause = 0;
  std::vector<Expected> shown;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (i > 0 && kRows[i].slide != kRows[i - 1].slide) shown.clear();
    shown.push_back(kRows[i].item);
    if (!kRows[i].pause) continue;
    ASSERT_LT(pause, run.steps.size());
    const Frame& f = run.steps[pause];
    const std::string what =
        "pause " + std::to_string(pause + 1) + " after item " + std::to_string(i + 1);
    EXPECT_EQ(f.kind, "pause") << what;
    EXPECT_EQ(f.palette, PaletteWith({{0, kBackground[kRows[i].slide]}})) << what;
    ExpectPicture(f, shown, what);
    EXPECT_TRUE(TextAboveRow25Blank(f)) << what;
    ++pause;
  }
}

TEST(ProposalSlides, EndsBlankWithTheDefaultPalette) {
  const SlideRun run = RunSlide(program::slides::ProposalSlides);
  EXPECT_TRUE(GraphicsAllZero(run.end));
  EXPECT_EQ(run.end.palette, DefaultPalette());
  EXPECT_TRUE(TextAboveRow25Blank(run.end));
}

}  // namespace
}  // namespace qz
