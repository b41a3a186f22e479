/*
 * Runs the two overview diagrams headless and holds each captured step against a list of the
 * boxes, lines and texts that should be on it, along with the palette and the text rows. The lists
 * are in drawing order, because a solid item hides whatever comes before it. For the diagram with
 * three panels the lists come from one builder, and the step, its list and its background colour
 * share one index. The tests run their slide afresh, so none depends on another, and they also
 * check what the slide leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/sjis.h"
#include "platform/machine/text_plane.h"
#include "slides/graphics_capture.h"
#include "slides/slides.h"

namespace qz {
namespace {

using namespace test;

constexpr int kWhite = 7;
// A palette index, like kWhite; it shows as black only while the slide has entry 8 changed.
constexpr int kDarkText = 8;

// The connectors stop at x 363, one pixel short of the boxes at 364. Labels start 4 pixels inside
// their boxes.
TEST(SystemOverviewDiagram, ShowsTheSystemJoinedToItsThreeFunctions) {
  const SlideRun run = RunSlide(program::slides::SystemOverviewDiagram);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 1u);
  const Frame& f = run.steps[0];
  EXPECT_EQ(f.palette, PaletteWith({{0, 0xAAA}}));
  ExpectPicture(f,
                {
                    Text({96, 32, 543, 63}, kWhite, 4, 2),
                    Solid({12, 172, 310, 212}, 12),
                    Text({16, 176, 303, 207}, kWhite, 2, 2),
                    Solid({364, 108, 630, 148}, 9),
                    Text({368, 112, 559, 143}, kWhite, 2, 2),
                    Solid({364, 172, 630, 212}, 10),
                    Text({368, 176, 623, 207}, kWhite, 2, 2),
                    Solid({364, 236, 630, 276}, 14),
                    Text({368, 240, 623, 271}, kWhite, 2, 2),
                    Solid({311, 191, 363, 191}, kWhite),
                    Solid({337, 127, 363, 127}, kWhite),
                    Solid({337, 127, 337, 255}, kWhite),
                    Solid({337, 255, 363, 255}, kWhite),
                },
                "system overview");
  EXPECT_TRUE(TextAboveRow25Blank(f));

  EXPECT_TRUE(GraphicsAllZero(run.end));
  EXPECT_EQ(run.end.palette, DefaultPalette());
}

// The y is the top edge; the box reaches 40 pixels further down. Blanks widen the margin in which
// the label's dots may start or end: at double width, 3 leading blanks allow 8 * 2 * (2 + 3) = 80
// pixels, where the default 1 allows 48.
struct RightBox {
  int y, colour, labelColour;
  int leadBlanks = 1, trailBlanks = 0;  // half-width units
};

// There is one tick fewer than boxes, because the feed line itself meets the top box. A tick lies
// 19 pixels below its box's top edge: a box at 156 has its tick at 175.
std::vector<Expected> Panel(int leftColour, int leftLabelRight, std::vector<RightBox> right,
                            int firstTick, int tickSpacing, int ticks) {
  std::vector<Expected> items = {
      Text({160, 32, 479, 63}, kWhite, 4, 2),  // the title stays through the panels
      Solid({12, 108, 278, 148}, leftColour),
      Text({16, 112, leftLabelRight, 143}, kWhite, 2, 2),
  };
  for (const RightBox& b : right) {
    items.push_back(Solid({364, b.y, 630, b.y + 40}, b.colour));
    items.push_back(
        Text({368, b.y + 4, 607, b.y + 35}, b.labelColour, 2, 2, b.leadBlanks, b.trailBlanks));
  }
  // Must come after the boxes: it ends on x 364, the top box's first column, and listed earlier it
  // would be hidden there by the box.
  items.push_back(Solid({280, 127, 364, 127}, kWhite));
  for (int i = 0; i < ticks; ++i) {
    const int y = firstTick + i * tickSpacing;
    items.push_back(Solid({337, y, 363, y}, kWhite));
  }
  // From the feed down to the last tick, for example 175 + 3 * 48 = 319.
  items.push_back(Solid({337, 127, 337, firstTick + (ticks - 1) * tickSpacing}, kWhite));
  return items;
}

// Used by the first and third panels. It has to stay above kPanels, which copies it during
// start-up in order of definition.
const std::vector<RightBox> kGuidance = {
    {108, 6, kDarkText}, {156, 5, kDarkText}, {204, 4, kDarkText},
    {252, 1, kWhite},    {300, 3, kWhite},
};

const std::vector<std::vector<Expected>> kPanels = {
    Panel(9, 207, kGuidance, 175, 48, 4),
    Panel(10, 271,
          {{108, 6, kDarkText},
           {164, 4, kDarkText, 3, 2},
           {220, 2, kWhite, 3, 2},
           {276, 5, kDarkText, 3, 2}},
          183, 56, 3),
    Panel(14, 271, kGuidance, 175, 48, 4),
};
constexpr int kPanelBackground[] = {0x99A, 0x9A9, 0xAA9};

const std::string kEnglishLine = Sjis("すべて英語による案内");

// The line's characters at row 23 from column 53, each in two cells.
bool EnglishLineShown(const Frame& f) {
  // CharAt counts from 1. The ten characters take columns 53 to 72.
  for (std::size_t i = 1; i <= CharCount(kEnglishLine); ++i) {
    const std::string c = CharAt(kEnglishLine, i);
    // Without the casts, bytes from 0x80 up could turn negative where char is signed and give a
    // wrong code.
    const auto jis = SjisToJis(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]));
    const int column = 53 + 2 * static_cast<int>(i - 1);
    // The right cell repeats the character's code with a flag set, so both halves are checked.
    if (f.code(23, column) != jis || f.code(23, column + 1) != (jis | machine::kRightHalfFlag))
      return false;
    if (f.attribute(23, column) != machine::AttributeForColourCode(7)) return false;
  }
  return true;
}

TEST(FunctionOverviewDiagram, ShowsItsThreePanelsOneAfterAnother) {
  const SlideRun run = RunSlide(program::slides::FunctionOverviewDiagram);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.steps.size(), 3u);
  for (std::size_t panel = 0; panel < 3; ++panel) {
    const Frame& f = run.steps[panel];
    const std::string what = "panel " + std::to_string(panel + 1);
    // Entry 8 is black for the dark labels on the light boxes.
    EXPECT_EQ(f.palette, PaletteWith({{0, kPanelBackground[panel]}, {kDarkText, 0x000}})) << what;
    ExpectPicture(f, kPanels[panel], what);
  }
}

TEST(FunctionOverviewDiagram, PrintsTheEnglishLineWithThePanelOfForeignersOnly) {
  const SlideRun run = RunSlide(program::slides::FunctionOverviewDiagram);
  ASSERT_EQ(run.steps.size(), 3u);
  EXPECT_TRUE(TextAboveRow25Blank(run.steps[0]));
  EXPECT_TRUE(TextAboveRow25Blank(run.steps[1]));
  EXPECT_TRUE(EnglishLineShown(run.steps[2]));
  // Nothing else on the rows above the prompt.
  Frame withoutLine = run.steps[2];
  // Blanks the line's 20 cells in a copy, so that anything else on the rows shows up. Row 23
  // starts at index 22 * 80 = 1760, which puts column 53 at 1812.
  for (int c = 53; c <= 72; ++c)
    withoutLine.codes[static_cast<std::size_t>(22 * 80 + c - 1)] = machine::kBlankCode;
  EXPECT_TRUE(TextAboveRow25Blank(withoutLine));
}

// The feed runs from x 280 onto the first column of the top right-hand box; the ticks
// run from just left of their boxes to the vertical at x 337.
TEST(FunctionOverviewDiagram, ConnectorMeetsTheBoxesAtTheirEdges) {
  const Frame f = RunSlide(program::slides::FunctionOverviewDiagram).steps.at(0);
  EXPECT_EQ(f.at(279, 127), 0);
  EXPECT_EQ(f.at(280, 127), kWhite);
  EXPECT_EQ(f.at(364, 127), kWhite);
  EXPECT_EQ(f.at(365, 127), 6);
  // The ticks of the four lower boxes, 48 pixels apart.
  for (int y : {175, 223, 271, 319}) {
    EXPECT_EQ(f.at(336, y), 0) << "tick at y " << y;
    EXPECT_EQ(f.at(337, y), kWhite) << "tick at y " << y;
    EXPECT_EQ(f.at(363, y), kWhite) << "tick at y " << y;
    EXPECT_NE(f.at(364, y), kWhite) << "tick at y " << y;
  }
  EXPECT_EQ(f.at(337, 320), 0);  // the vertical ends at the last tick
}

TEST(FunctionOverviewDiagram, EndsBlankWithEntry8GreyAgain) {
  const SlideRun run = RunSlide(program::slides::FunctionOverviewDiagram);
  EXPECT_TRUE(GraphicsAllZero(run.end));
  EXPECT_EQ(run.end.palette, DefaultPalette());
  // A literal value, because DefaultPalette() takes its values from the machine's own table and
  // would follow a change there.
  EXPECT_EQ(run.end.palette[8], 0x777);
  EXPECT_TRUE(TextAboveRow25Blank(run.end));
}

}  // namespace
}  // namespace qz
