/*
 * Checks how the text screen is laid over the graphics plane. The fixture fills the graphics with
 * one ground colour and defines one user character whose halves differ. A test then prints text or
 * sets attributes, calls Compose and compares whole 8 by 16 cells dot by dot, lit dots against the
 * text colour and the rest against the ground. Colour codes, attributes, the mode port, the blink
 * phase and the graphics colour order are varied in turn.
 */
#include "platform/machine/composite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/machine/machine.h"
#include "platform/machine/sjis.h"

namespace qz::machine {
namespace {

constexpr int kGround = 9;  // the graphics colour index under the text
// What palette value 0x123 comes to: each 4-bit digit times 17, so 1, 2, 3 become 17, 34, 51.
constexpr Rgb kGroundColour{17, 34, 51};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr std::uint16_t kUserCode = 0x7621;

using Pattern = std::array<std::uint8_t, 16>;

class CompositeTest : public testing::Test {
 protected:
  explicit CompositeTest(ColourOrder order = ColourOrder::Default) : machine(order) {
    machine.palette.set(kGround, 0x123);
    // The box covers the whole plane in a colour that none of the eight text colours equals, so an
    // open dot can be told from a lit one.
    machine.graphics.line(0, 0, kScreenWidth - 1, kScreenHeight - 1, kGround, LineKind::FilledBox);
    for (std::size_t i = 0; i < 16; ++i) {
      // The left half alternates 0xF0 and 0x0F, so a shift by one line shows up at once.
      left[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0xF0 : 0x0F);
      right[i] = static_cast<std::uint8_t>(0x81 | i << 1);
      machine.cg.writeUserByte(kUserCode, 0, static_cast<int>(i), left[i]);
      machine.cg.writeUserByte(kUserCode, 1, static_cast<int>(i), right[i]);
    }
  }

  // Rows and columns count from 1, as in ExpectCell. The colour code is set first, so that it
  // applies to the characters printed after it.
  void PrintAt(int row, int column, int colourCode, std::string_view sjis) {
    machine.text.setColourCode(colourCode);
    machine.text.locate(row, column, {});
    machine.text.print(sjis);
  }
  static std::string UserCharacter() {
    // Text is printed as Shift-JIS, so the JIS code is converted and sent with its high byte
    // first.
    const std::uint16_t sjis = JisToSjis(kUserCode);
    return {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
  }

  // Every pixel of the cell: `lit` where the pattern has a dot, the graphics elsewhere.
  static void ExpectCell(const Image& image, int row, int column, const Pattern& dots, Rgb lit,
                         Rgb unlit = kGroundColour) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool on = (dots[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
        // The cell at row 2, column 5 starts at x 32, y 16. Bit 7 of a pattern byte is its
        // leftmost dot.
        const Rgb got = image.at(8 * (column - 1) + x, 16 * (row - 1) + y);
        const Rgb want = on ? lit : unlit;
        ASSERT_EQ(got, want) << "cell " << row << "," << column << " dot " << x << "," << y;
      }
  }
  static Pattern Inverted(Pattern p) {
    for (auto& line : p) line = static_cast<std::uint8_t>(~line);
    return p;
  }

  Machine machine;
  Pattern left{}, right{};
};

TEST_F(CompositeTest, GraphicsShowThroughBlankCells) {
  machine.graphics.setPixel(100, 50, 4);
  const Image image = Compose(machine);
  ASSERT_EQ(image.width, kScreenWidth);
  ASSERT_EQ(image.height, kScreenHeight);
  EXPECT_EQ(image.at(0, 0), kGroundColour);
  EXPECT_EQ(image.at(639, 399), kGroundColour);
  EXPECT_EQ(image.at(100, 50), kRed);
}

TEST_F(CompositeTest, DoubleByteHalvesInTwoCellsEachWithItsAttribute) {
  PrintAt(2, 5, 2, UserCharacter());
  // Changes the second cell's attribute after printing, so the two halves of one character must
  // come out in different colours.
  machine.text.setAttribute(2, 6, AttributeForColourCode(7));
  const Image image = Compose(machine);
  ExpectCell(image, 2, 5, left, kGreen);
  ExpectCell(image, 2, 6, right, kWhite);
  // With an empty pattern the lit colour plays no part: the whole cell must show the ground.
  ExpectCell(image, 2, 7, {}, kWhite);
}

TEST_F(CompositeTest, ReverseCellIsLitExceptTheGlyphsDots) {
  PrintAt(3, 1, 12, UserCharacter() + " ");  // reverse red
  const Image image = Compose(machine);
  ExpectCell(image, 3, 1, Inverted(left), kRed);
  ExpectCell(image, 3, 2, Inverted(right), kRed);
  ExpectCell(image, 3, 3, Inverted({}), kRed);  // a reverse blank is a solid cell
}

TEST_F(CompositeTest, EightDigitalColours) {
  const Rgb expected[8] = {kBlack, {0, 0, 255},   kGreen,        {0, 255, 255},
                           kRed,   {255, 0, 255}, {255, 255, 0}, kWhite};
  // Codes 8 to 15 are the reverse forms of colours 0 to 7, so a space paints a solid cell. Colour
  // 0 must therefore cover the ground with black rather than let it through.
  for (int colour = 0; colour < 8; ++colour) PrintAt(4, 1 + colour, 8 + colour, " ");
  const Image image = Compose(machine);
  for (int colour = 0; colour < 8; ++colour) {
    SCOPED_TRACE(colour);
    ExpectCell(image, 4, 1 + colour, Inverted({}), expected[colour]);
  }
}

TEST_F(CompositeTest, SingleByteCharactersUseTheHalfWidthRows) {
  struct Case {
    char byte;
    std::uint16_t glyph;  // 0: shows blank
  };
  // A byte is the low half of the glyph code: 'A' is 0x41 and goes to 0x2941, 0xB1 goes to 0x2AB1.
  const Case cases[] = {{'A', 0x2941}, {'~', 0x297E}, {'\xB1', 0x2AB1}, {'\xDF', 0x2ADF},
                        {'\x07', 0},   {'\x80', 0},   {'\xA0', 0},      {'\xFD', 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(static_cast<unsigned char>(c.byte)));
    // Empties the screen so that the cell holds nothing from the case before.
    machine.text.clear();
    PrintAt(5, 10, 7, std::string(1, c.byte));
    const Image image = Compose(machine);
    const Pattern dots = c.glyph == 0 ? Pattern{} : machine.cg.glyph(c.glyph).left;
    ExpectCell(image, 5, 10, dots, kWhite);
  }
  // If the glyph of 'A' were blank, its comparison above would prove nothing.
  EXPECT_NE(machine.cg.glyph(0x2941).left, Pattern{});
}

TEST_F(CompositeTest, UnderlineIsTheBottomRowInTheCellsColour) {
  machine.text.setAttribute(6, 3, AttributeForColourCode(4) | attr::kUnderline);
  machine.text.setAttribute(6, 4, AttributeForColourCode(12) | attr::kUnderline);
  PrintAt(7, 3, 2, UserCharacter());
  machine.text.setAttribute(7, 3, AttributeForColourCode(2) | attr::kUnderline);
  const Image image = Compose(machine);
  Pattern underline{};
  underline[15] = 0xFF;
  ExpectCell(image, 6, 3, underline, kRed);
  // In a reverse cell the underline is not inverted along with the glyph, or the bottom line would
  // be open here.
  ExpectCell(image, 6, 4, Inverted({}), kRed);
  Pattern marked = left;
  marked[15] = 0xFF;
  ExpectCell(image, 7, 3, marked, kGreen);
}

TEST_F(CompositeTest, VerticalLineShowsOnlyInItsMode) {
  machine.text.setAttribute(8, 10, AttributeForColourCode(6) | attr::kVerticalLine);
  Pattern bar{};
  // The line is the cell's leftmost dot column, from top to bottom.
  bar.fill(0x80);
  ExpectCell(Compose(machine), 8, 10, {}, kWhite);  // the mode at start: simple graphics
  machine.ports.out(port::kMode, mode::kVerticalLine);
  ExpectCell(Compose(machine), 8, 10, bar, {255, 255, 0});
  // Going back to simple graphics hides the line again while the attribute stays set.
  machine.ports.out(port::kMode, 0x01);
  ExpectCell(Compose(machine), 8, 10, {}, kWhite);
}

TEST_F(CompositeTest, CellWithoutTheShownBitShowsNothing) {
  // The mode is switched on first, so that a missing vertical line is due to the cell's attribute
  // and not to the mode.
  machine.ports.out(port::kMode, mode::kVerticalLine);
  PrintAt(9, 1, 15, UserCharacter());
  const auto marks = attr::kUnderline | attr::kVerticalLine;
  machine.text.setAttribute(9, 1, static_cast<std::uint8_t>(0xE4 | marks));  // reverse, not shown
  machine.text.setAttribute(9, 2, static_cast<std::uint8_t>(0x40 | marks));
  const Image image = Compose(machine);
  ExpectCell(image, 9, 1, {}, kWhite);
  ExpectCell(image, 9, 2, {}, kWhite);
}

TEST_F(CompositeTest, BlinkingCellsShowOnlyWhenLit) {
  // A colour code is built from parts: 16 for blinking, 8 for reverse and 0 to 7 for the colour,
  // so 28 is blinking reverse red.
  PrintAt(10, 1, 16 + 2, UserCharacter());  // blinking green
  PrintAt(10, 3, 16 + 8 + 4, " ");          // blinking reverse red
  ExpectCell(Compose(machine, true), 10, 1, left, kGreen);
  ExpectCell(Compose(machine, true), 10, 3, Inverted({}), kRed);
  // In the dark phase the ground shows through both cells, even the one that is solid when lit.
  ExpectCell(Compose(machine, false), 10, 1, {}, kWhite);
  ExpectCell(Compose(machine, false), 10, 3, {}, kWhite);
}

class NecCompositeTest : public CompositeTest {
 protected:
  // The order is fixed when the machine is built, so the same fixture setup runs under it and
  // palette value 0x123 now comes out as 34, 17, 51.
  NecCompositeTest() : CompositeTest(ColourOrder::Nec) {}
};

TEST_F(NecCompositeTest, GraphicsExchangeRedAndGreenButTextDoesNot) {
  machine.graphics.setPixel(0, 399, 2);
  PrintAt(1, 1, 10, " ");  // reverse green
  const Image image = Compose(machine);
  EXPECT_EQ(image.at(639, 0), (Rgb{34, 17, 51}));
  // Index 2 is red here, while in the default order index 4 is. Text code 10 still gives green.
  EXPECT_EQ(image.at(0, 399), kRed);
  ExpectCell(image, 1, 1, Inverted({}), kGreen);
}

}  // namespace
}  // namespace qz::machine
