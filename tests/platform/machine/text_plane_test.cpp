/*
 * Checks the text screen, a grid of cells that each hold a character code and an attribute, with
 * rows and columns counted from 1. print turns Shift-JIS bytes into codes and stores them at the
 * cursor in the current colour; wrapping, line breaks and the scroll region then decide where the
 * cursor goes and which rows move. The attributes can also be reached as plain memory by byte
 * offset, and both views must agree.
 */
#include "platform/machine/text_plane.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::machine {
namespace {

// Shift-JIS bytes of a hiragana "a" (JIS 2422h).
constexpr std::string_view kHiraganaA = "\x82\xA0";
// Double-byte characters are kept in the cells as JIS codes, not as the Shift-JIS bytes that were
// printed.
constexpr std::uint16_t kHiraganaAJis = 0x2422;

TEST(TextColour, EveryCodeHasTheMachinesAttribute) {
  // Rows: colour 0-7; columns: plain, +8 reverse, +16 blink, +24 both.
  const std::uint8_t expected[8][4] = {
      {0x01, 0x05, 0x03, 0x07}, {0x21, 0x25, 0x23, 0x27}, {0x81, 0x85, 0x83, 0x87},
      {0xA1, 0xA5, 0xA3, 0xA7}, {0x41, 0x45, 0x43, 0x47}, {0x61, 0x65, 0x63, 0x67},
      {0xC1, 0xC5, 0xC3, 0xC7}, {0xE1, 0xE5, 0xE3, 0xE7},
  };
  for (int colour = 0; colour < 8; ++colour)
    for (int variant = 0; variant < 4; ++variant) {
      // The attribute is 0x01 plus 0x20, 0x80 and 0x40 for colour bits 0, 1 and 2, plus 0x04 for
      // reverse and 0x02 for blink. Code 12 is colour 4 reversed: 0x01 + 0x40 + 0x04 = 0x45.
      const int code = colour + 8 * variant;
      EXPECT_EQ(AttributeForColourCode(code), expected[colour][variant]) << "code " << code;
    }
}

class TextPlaneTest : public testing::Test {
 protected:
  // Row r filled with the letter 'A' + r - 1, so that moved rows can be recognised.
  void FillRows() {
    // With 25 rows the letters run from A to Y. Column 80 is left unprinted, so a test can put its
    // own mark there.
    for (int row = 1; row <= kTextRows; ++row) {
      text.locate(row, 1, {});
      text.print(std::string(kTextColumns - 1, static_cast<char>('A' + row - 1)));
    }
  }
  TextPlane text;
};

TEST_F(TextPlaneTest, ClearBlanksEveryCellAndKeepsColourAndRegion) {
  text.setColourCode(12);
  text.setScrollRegion(3, 10);
  text.locate(9, 40, true);
  text.print("xyz");
  text.setAttribute(5, 5, 0x19);
  text.clear();
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= kTextColumns; ++column) {
      ASSERT_EQ(text.code(row, column), kBlankCode);
      // Cleared cells get the fixed clear attribute and not the current colour, although colour 12
      // is still set.
      ASSERT_EQ(text.attribute(row, column), kClearAttribute);
    }
  EXPECT_EQ(text.cursor().row, 1);
  EXPECT_EQ(text.cursor().column, 1);
  EXPECT_TRUE(text.cursor().visible);
  EXPECT_EQ(text.colourCode(), 12);
  // The region is still rows 3-10: a line break on row 10 scrolls.
  text.locate(10, 1, {});
  text.newLine();
  // Had clear() dropped the region, the cursor would now be on row 11.
  EXPECT_EQ(text.cursor().row, 10);
}

TEST_F(TextPlaneTest, PrintStoresCodesInTheCurrentAttribute) {
  text.setColourCode(6);
  text.locate(3, 10, {});
  // B1h is no lead byte, so it takes one cell and is stored as it is, unlike the hiragana, which
  // takes two.
  text.print("A\xB1");  // a letter and a half-width katakana
  text.print(kHiraganaA);
  EXPECT_EQ(text.code(3, 10), 0x0041);
  EXPECT_EQ(text.code(3, 11), 0x00B1);
  EXPECT_EQ(text.code(3, 12), kHiraganaAJis);
  // Both halves carry the full code; the flag alone tells the right one from the left.
  EXPECT_EQ(text.code(3, 13), kHiraganaAJis | kRightHalfFlag);
  for (int column = 10; column <= 13; ++column) EXPECT_EQ(text.attribute(3, column), 0xC1);
  EXPECT_EQ(text.attribute(3, 14), kClearAttribute);
  EXPECT_EQ(text.cursor().column, 14);
}

TEST_F(TextPlaneTest, LeadByteAtTheEndPrintsNothing) {
  text.locate(1, 1, {});
  // The lead byte has no trail byte to go with it, so it is dropped and the cursor moves only past
  // the A.
  text.print("A\x82");
  EXPECT_EQ(text.code(1, 2), kBlankCode);
  EXPECT_EQ(text.cursor().column, 2);
}

TEST_F(TextPlaneTest, ColumnEightyWrapsOnlyWithTheNextCharacter) {
  text.locate(4, 79, {});
  text.print("AB");
  EXPECT_EQ(text.code(4, 80), 'B');
  EXPECT_EQ(text.cursor().row, 4);
  // Column 81 means that the row is full and the wrap is still pending.
  EXPECT_EQ(text.cursor().column, 81);
  text.print("C");
  EXPECT_EQ(text.code(5, 1), 'C');
  EXPECT_EQ(text.cursor().row, 5);
  EXPECT_EQ(text.cursor().column, 2);
}

// The pending wrap is what allows a character in the bottom right corner without losing the top
// row. The scroll comes with the "!", which moves the Z up to row 24.
TEST_F(TextPlaneTest, FullLastRowDoesNotScrollUntilTheNextCharacter) {
  FillRows();
  text.locate(25, 80, {});
  text.print("Z");
  EXPECT_EQ(text.code(1, 1), 'A');
  EXPECT_EQ(text.code(25, 80), 'Z');
  text.print("!");
  EXPECT_EQ(text.code(1, 1), 'B');
  EXPECT_EQ(text.code(24, 80), 'Z');
  EXPECT_EQ(text.code(25, 1), '!');
  EXPECT_EQ(text.code(25, 2), kBlankCode);
  EXPECT_EQ(text.cursor().row, 25);
}

// The two halves are never split over two rows: with one column left that column stays blank,
// while columns 79 and 80 are just enough.
TEST_F(TextPlaneTest, DoubleByteAtColumnEightyStartsTheNextRow) {
  text.locate(7, 80, {});
  text.print(kHiraganaA);
  EXPECT_EQ(text.code(7, 80), kBlankCode);
  EXPECT_EQ(text.code(8, 1), kHiraganaAJis);
  EXPECT_EQ(text.code(8, 2), kHiraganaAJis | kRightHalfFlag);
  EXPECT_EQ(text.cursor().column, 3);

  text.locate(9, 79, {});
  text.print(kHiraganaA);
  EXPECT_EQ(text.code(9, 80), kHiraganaAJis | kRightHalfFlag);
  EXPECT_EQ(text.cursor().column, 81);
}

TEST_F(TextPlaneTest, NewLineOnTheRegionsLastRowScrollsOnlyTheRegion) {
  FillRows();
  text.setColourCode(9);  // reverse blue: the new row must show it
  text.setScrollRegion(5, 10);
  // Setting a region also moves the cursor to its first row.
  EXPECT_EQ(text.cursor().row, 5);
  text.locate(10, 30, {});
  text.newLine();
  EXPECT_EQ(text.cursor().row, 10);
  EXPECT_EQ(text.cursor().column, 1);
  for (int row = 1; row <= kTextRows; ++row) {
    SCOPED_TRACE(row);
    if (row >= 5 && row < 10) {
      // Row 5 now shows F, the letter that FillRows gave to row 6.
      EXPECT_EQ(text.code(row, 1), 'A' + row);  // the row below moved up
    } else if (row == 10) {
      EXPECT_EQ(text.code(row, 1), kBlankCode);
      EXPECT_EQ(text.attribute(row, 1), AttributeForColourCode(9));
      EXPECT_EQ(text.attribute(row, 80), AttributeForColourCode(9));
    } else {
      EXPECT_EQ(text.code(row, 1), 'A' + row - 1);
    }
  }
  // A line break above the region's last row only moves down.
  text.locate(6, 4, {});
  text.newLine();
  EXPECT_EQ(text.cursor().row, 7);
  // Row 6 still shows the G it got from the first scroll; a second scroll would have made it H.
  EXPECT_EQ(text.code(6, 1), 'G');
}

TEST_F(TextPlaneTest, WrappingPastTheRegionsLastRowScrolls) {
  FillRows();
  text.setScrollRegion(1, 20);
  text.locate(20, 80, {});
  // The x fills column 80 of the region's last row, and the y needs a new row and so scrolls. The
  // x and row 20's letter T both end up on row 19.
  text.print("xy");
  EXPECT_EQ(text.code(19, 80), 'x');
  EXPECT_EQ(text.code(20, 1), 'y');
  EXPECT_EQ(text.code(19, 1), 'T');
  EXPECT_EQ(text.code(21, 1), 'U');  // outside the region: untouched
}

TEST_F(TextPlaneTest, TabToWritesBlanksInTheCurrentAttribute) {
  struct Case {
    int startColumn, target;
    int endRow, endColumn;
    int firstBlank, lastBlank;  // on endRow
  };
  const Case cases[] = {
      {5, 10, 3, 10, 5, 9},    // forward
      {10, 10, 3, 10, 0, -1},  // already there: nothing
      {12, 10, 4, 10, 1, 9},   // past it: next row
      {81, 80, 4, 80, 1, 79},  // after column 80
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startColumn << " -> " << c.target);
    // Hides the fixture's plane, so that each case starts with a fresh one.
    TextPlane text;
    for (int row = 3; row <= 4; ++row) {
      text.locate(row, 1, {});
      text.print(std::string(80, '#'));
    }
    text.setColourCode(13);
    // The state after column 80 is reached by printing into that column, since it is a pending
    // wrap and not a cell of its own.
    if (c.startColumn == 81) {
      text.locate(3, 80, {});
      text.print("#");
    } else {
      text.locate(3, c.startColumn, {});
    }
    text.tabTo(c.target);
    EXPECT_EQ(text.cursor().row, c.endRow);
    EXPECT_EQ(text.cursor().column, c.endColumn);
    for (int column = 1; column <= 80; ++column) {
      // The range 0 to -1 holds no column, so in that case the whole row must still be "#".
      const bool blank = column >= c.firstBlank && column <= c.lastBlank;
      EXPECT_EQ(text.code(c.endRow, column), blank ? kBlankCode : '#') << "column " << column;
      if (blank) {
        EXPECT_EQ(text.attribute(c.endRow, column), AttributeForColourCode(13));
      }
    }
  }
}

TEST_F(TextPlaneTest, PrintingReplacesFrameMarks) {
  text.setColourCode(2);
  text.setAttribute(
      6, 6, static_cast<std::uint8_t>(kClearAttribute | attr::kUnderline | attr::kVerticalLine));
  text.locate(6, 6, {});
  text.print("Q");
  // Printing replaces the whole attribute instead of adding to it: 0x81 is plain colour 2, with
  // the underline and vertical line bits gone.
  EXPECT_EQ(text.attribute(6, 6), 0x81);
}

// A cell's offset is 160 * (row - 1) + 2 * (column - 1): row 2, column 3 is at 164, and row 25,
// column 80 at 3998.
TEST_F(TextPlaneTest, AttributeMemoryAddressesCellsAtEvenOffsets) {
  text.setAttribute(2, 3, 0x5D);
  EXPECT_EQ(text.attributeByte(160 * 1 + 2 * 2), 0x5D);
  text.setAttributeByte(160 * 24 + 2 * 79, 0x09);
  EXPECT_EQ(text.attribute(25, 80), 0x09);
  // Odd bytes are kept but belong to no cell.
  text.setAttributeByte(161, 0x77);
  // Offset 161 lies between row 2's first cell at 160 and its second at 162, so neither may
  // change.
  EXPECT_EQ(text.attributeByte(161), 0x77);
  EXPECT_EQ(text.attribute(2, 1), kClearAttribute);
  EXPECT_EQ(text.attribute(2, 2), kClearAttribute);
  // Outside the memory: reads 0, writes go nowhere.
  text.setAttributeByte(-2, 0x11);
  // The size itself is the first offset past the end.
  text.setAttributeByte(kAttributeMemorySize, 0x11);
  EXPECT_EQ(text.attributeByte(-2), 0);
  EXPECT_EQ(text.attributeByte(kAttributeMemorySize), 0);
}

TEST_F(TextPlaneTest, VersionGrowsOnEveryChange) {
  auto version = text.version();
  text.print("a");
  EXPECT_GT(text.version(), version);
  version = text.version();
  // A write through the attribute memory counts as a change just as printing does.
  text.setAttributeByte(0, 0x41);
  EXPECT_GT(text.version(), version);
}

}  // namespace
}  // namespace qz::machine
