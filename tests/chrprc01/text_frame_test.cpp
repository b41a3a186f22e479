/*
 * Checks what DrawTextFrame and FillTextColour do to the attribute bytes of the text screen. Most
 * tests take a snapshot of the memory, apply the expected change to the copy, call the function
 * and compare every byte, so that a stray write shows as well as a missing one. Other tests follow
 * the mode port, the characters and colours under a frame, and the way printing and clearing
 * remove its marks. Rows and columns count from 1, and Offset turns them into memory positions.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "chrprc01/chrprc01.h"
#include "platform/machine/display_ports.h"
#include "platform/runtime/services.h"
#include "platform/machine/text_plane.h"
#include "support/test_runtime.h"

namespace qz::chrprc01 {
namespace {

using machine::kAttributeMemorySize;
using machine::PortAccess;
namespace attr = machine::attr;

// A row takes 160 bytes and a cell two, with the attribute in the even byte: row 18, column 56 is
// 160 * 17 + 2 * 55 = 2830.
constexpr int Offset(int row, int column) { return 160 * (row - 1) + 2 * (column - 1); }

using Memory = std::array<int, kAttributeMemorySize>;

class AttributeTest : public ::testing::Test {
 protected:
  machine::Machine& m() { return rt_.machine(); }

  // Every byte different, with all kinds of bits, so that any bit changed or
  // cleared by mistake shows.
  void fillVaried() {
    for (int i = 0; i < kAttributeMemorySize; ++i) {
      // As 37 is odd, any 256 bytes in a row take 256 different values (11, 48, 85, ...) before
      // the sequence repeats.
      m().text.setAttributeByte(i, static_cast<std::uint8_t>((i * 37 + 11) & 0xFF));
    }
  }
  Memory memory() {
    Memory mem{};
    for (int i = 0; i < kAttributeMemorySize; ++i)
      mem[static_cast<std::size_t>(i)] = m().text.attributeByte(i);
    return mem;
  }
  test::TestRuntime rt_;
};

// Marks expected from a frame: underlines along rows, vertical lines down columns.
struct Underline {
  // Both ends are included.
  int row, fromColumn, toColumn;
};
struct VerticalLine {
  int column, fromRow, toRow;
};
struct FrameCase {
  const char* name;
  std::int16_t row1, col1, row2, col2;
  std::vector<Underline> underlines;
  std::vector<VerticalLine> verticals;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class DrawTextFrameTest : public AttributeTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DrawTextFrameTest, AddsExactlyTheMarksOfItsEdges) {
  const auto& c = GetParam();
  fillVaried();
  Memory expected = memory();
  for (const auto& u : c.underlines) {
    for (int col = u.fromColumn; col <= u.toColumn; ++col) {
      // The varied fill has already set some of these bits, so marks are merged with OR, as the
      // frame must do; all other bits stay as they were.
      expected[static_cast<std::size_t>(Offset(u.row, col))] |= machine::attr::kUnderline;
    }
  }
  for (const auto& v : c.verticals) {
    for (int row = v.fromRow; row <= v.toRow; ++row) {
      expected[static_cast<std::size_t>(Offset(row, v.column))] |= machine::attr::kVerticalLine;
    }
  }

  DrawTextFrame(c.row1, c.col1, c.row2, c.col2);
  const Memory once = memory();
  for (int i = 0; i < kAttributeMemorySize; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_EQ(once[k], expected[k])
        << "row " << i / 160 + 1 << " column " << i % 160 / 2 + 1 << (i % 2 ? " (odd byte)" : "");
  }
  // Drawing again must leave the marks set, which would fail if the bits were toggled.
  DrawTextFrame(c.row1, c.col1, c.row2, c.col2);
  EXPECT_EQ(memory(), once) << "a second frame changes nothing";
}

// The top edge is an underline in the row above row1 and the bottom edge one in row2, both from
// col1 to col2 - 1. Vertical lines stand in col1 and col2 from row1 to row2. TwoCellBox (18, 56,
// 18, 58) thus underlines columns 56 and 57 in rows 17 and 18 and has lines in columns 56 and 58.
// With equal columns the underline range is empty; with reversed rows the vertical range is empty,
// but both underlines still appear.
INSTANTIATE_TEST_SUITE_P(
    Frames, DrawTextFrameTest,
    ::testing::Values(
        FrameCase{"TwoCellBox",
                  18,
                  56,
                  18,
                  58,
                  {{17, 56, 57}, {18, 56, 57}},
                  {{56, 18, 18}, {58, 18, 18}}},
        FrameCase{"MessageArea",
                  22,
                  30,
                  24,
                  53,
                  {{21, 30, 52}, {24, 30, 52}},
                  {{30, 22, 24}, {53, 22, 24}}},
        FrameCase{"OneRow", 5, 10, 5, 15, {{4, 10, 14}, {5, 10, 14}}, {{10, 5, 5}, {15, 5, 5}}},
        FrameCase{"OneCell", 5, 10, 5, 11, {{4, 10, 10}, {5, 10, 10}}, {{10, 5, 5}, {11, 5, 5}}},
        FrameCase{"SameColumns", 5, 10, 7, 10, {}, {{10, 5, 7}}},
        FrameCase{"RowsReversed", 7, 10, 5, 15, {{6, 10, 14}, {5, 10, 14}}, {}},
        FrameCase{
            "WholeScreen", 2, 1, 25, 80, {{1, 1, 79}, {25, 1, 79}}, {{1, 2, 25}, {80, 2, 25}}},
        // Beyond the callers' limits: the cells off the screen are left out, nothing
        // spills into a neighbouring row.
        FrameCase{"TopRowHasNoRowAbove", 1, 1, 3, 5, {{3, 1, 4}}, {{1, 1, 3}, {5, 1, 3}}},
        FrameCase{
            "RightEdgeBeyondColumn80", 5, 78, 6, 81, {{4, 78, 80}, {6, 78, 80}}, {{78, 5, 6}}},
        FrameCase{"BottomBeyondRow25", 24, 2, 26, 4, {{23, 2, 3}}, {{2, 24, 25}, {4, 24, 25}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributeTest, FrameShowsVerticalLinesThroughTheModeRegister) {
  std::vector<PortAccess> trace;
  m().ports.setTrace(&trace);
  DrawTextFrame(3, 3, 4, 6);
  m().ports.setTrace(nullptr);
  // The marks go to attribute memory and leave no port access, so these two mode writes are the
  // whole trace.
  const std::vector<PortAccess> expected{{true, machine::port::kMode, 0x00},
                                         {true, machine::port::kMode, 0x00}};
  EXPECT_EQ(trace, expected);
  EXPECT_TRUE(m().ports.verticalLineMode());
}

TEST_F(AttributeTest, FramedCellsKeepCharactersAndColours) {
  m().text.clear();
  runtime::SetTextColour(8 + 16 + 6);  // reverse, blinking, yellow
  runtime::Locate(10, 20);
  // 8A CF is the Shift JIS form of 0x3451 and fills columns 22 and 23 after "AB", so four cells
  // carry the colour.
  runtime::Print("AB\x8A\xCF");
  const auto before = m().text.attribute(10, 20);
  DrawTextFrame(10, 20, 10, 24);
  EXPECT_EQ(m().text.code(10, 20), 'A');
  EXPECT_EQ(m().text.code(10, 22), 0x3451);
  // The loop stops at 23 because column 24 holds just the right-hand line and is not underlined.
  for (int col = 20; col <= 23; ++col) {
    EXPECT_EQ(
        m().text.attribute(10, col) & ~(machine::attr::kUnderline | machine::attr::kVerticalLine),
        before);
    // Row 10 is both first and last row of the frame, so its cells carry the bottom underline.
    EXPECT_TRUE(m().text.attribute(10, col) & machine::attr::kUnderline);
  }
}

TEST_F(AttributeTest, PrintingRemovesMarksUntilTheFrameIsDrawnAgain) {
  m().text.clear();
  DrawTextFrame(22, 30, 24, 53);
  const Memory framed = memory();

  runtime::SetTextColour(7);
  runtime::Locate(24, 30);
  runtime::Print("12");
  // Printing replaces the whole attribute: colour 7 in the top three bits is 0xE0, and bit 0 is
  // set as in a cleared cell.
  EXPECT_EQ(m().text.attribute(24, 30), 0xE1) << "underline and vertical line gone";
  EXPECT_EQ(m().text.attribute(24, 31), 0xE1);
  EXPECT_EQ(m().text.attribute(24, 32), framed[Offset(24, 32)]) << "the next cell keeps its mark";

  DrawTextFrame(22, 30, 24, 53);
  // Redrawing restores the exact bytes, as the printed cells had the same colour as the cleared
  // screen.
  EXPECT_EQ(memory(), framed);

  m().text.clear();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(m().text.attribute(row, col), 0xE1);
  }
}

struct FillCase {
  const char* name;
  // The arguments are two corners and a colour from 0 to 7, which fits the three colour bits.
  std::int16_t row1, col1, row2, col2, colour;
  int firstRow, lastRow, firstColumn, lastColumn;  // the cells that change
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTextColourTest : public AttributeTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTextColourTest, ReplacesOnlyTheColourBits) {
  const auto& c = GetParam();
  fillVaried();
  Memory expected = memory();
  for (int row = c.firstRow; row <= c.lastRow; ++row) {
    for (int col = c.firstColumn; col <= c.lastColumn; ++col) {
      auto& b = expected[static_cast<std::size_t>(Offset(row, col))];
      // Colour sits in bits 5 to 7: filling 0xFF with colour 2 gives 0x1F | 0x40 = 0x5F. Cells
      // outside the range and all odd bytes must stay untouched.
      b = (b & 0x1F) | (c.colour << 5);
    }
  }
  FillTextColour(c.row1, c.col1, c.row2, c.col2, c.colour);
  EXPECT_EQ(memory(), expected);
}

// Unlike a frame, a fill includes its last column: columns 5 to 8 change column 8 too. The
// reversed cases expect rows 1 to 0, an empty range, so the comparison is with the unchanged
// memory.
INSTANTIATE_TEST_SUITE_P(
    Fills, FillTextColourTest,
    ::testing::Values(FillCase{"Rectangle", 3, 5, 4, 8, 2, 3, 4, 5, 8},
                      FillCase{"OneCell", 25, 80, 25, 80, 7, 25, 25, 80, 80},
                      FillCase{"Black", 1, 1, 25, 80, 0, 1, 25, 1, 80},
                      FillCase{"RowsReversedChangesNothing", 4, 5, 3, 8, 2, 1, 0, 1, 0},
                      FillCase{"ColumnsReversedChangesNothing", 3, 8, 4, 5, 2, 1, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qz::chrprc01
