/*
 * Checks DrawBigText on a simulated machine from two sides: the port accesses it makes while
 * fetching glyphs, and the pixels it leaves in the graphics plane. The trace tests establish which
 * character code and how many glyph lines each piece of Shift-JIS text leads to. The pixel tests
 * mostly load their own glyphs into the user-defined codes, so the expected picture can be worked
 * out by hand for scale, advance, slant and clipping. Unusable characters and an overflowing slant
 * are checked by the number of the runtime error they raise.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "chrprc01/chrprc01.h"
#include "chrprc01/chrprc01_helpers.h"
#include "platform/runtime/runtime_error.h"
#include "support/runtime_error_of.h"
#include "support/test_runtime.h"

namespace qz::chrprc01 {
namespace {

using machine::Glyph;
using machine::PortAccess;
namespace port = machine::port;

constexpr std::uint16_t kUserA = 0x7622;  // Shift-JIS EBA0h
constexpr std::uint16_t kUserB = 0x7623;  // Shift-JIS EBA1h

// The test framework builds a new fixture for each test, so glyphs, pixels and traces do not carry
// over from one to the next.
class DrawBigTextTest : public ::testing::Test {
 protected:
  machine::Machine& m() { return rt_.machine(); }
  // Draws at the origin in natural size, upright, and returns the port accesses made by that one
  // call.
  std::vector<PortAccess> traced(const std::string& text) {
    std::vector<PortAccess> trace;
    m().ports.setTrace(&trace);
    DrawBigText(0, 0, text, 1, 1, 7, 0);
    // The ports hold a pointer to the local vector, so it is detached before the function returns.
    m().ports.setTrace(nullptr);
    return trace;
  }
  test::TestRuntime rt_;
};

TEST_F(DrawBigTextTest, EmptyTextOnlyTurnsDotAccessOnAndOff) {
  const auto trace = traced("");
  const std::vector<PortAccess> expected{{true, machine::port::kMode, 0x0B},
                                         {true, machine::port::kMode, 0x0A}};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(test::CountSet(m().graphics), 0);
}

TEST_F(DrawBigTextTest, BlankCellsDrawNothing) {
  // The length is given because the text begins with a zero byte; without it the string would be
  // built empty and the test would prove nothing.
  DrawBigText(0, 0, std::string("\x00\x01\x1B\x7F\x80\xA0\xFD\xFE\xFF", 9), 2, 2, 7, 1);
  EXPECT_EQ(test::CountSet(m().graphics), 0);
}

// The whole conversation with the ports must match in order: mode on, low code byte, high code
// byte less 20h, 32 pairs of line select and pattern read, mode off. That makes 1 + 2 + 64 + 1 =
// 68 accesses.
TEST_F(DrawBigTextTest, PortSequenceOfOneFullWidthCharacter) {
  const auto trace = traced("\x8A\xCF");  // JIS 3451h
  std::vector<PortAccess> expected{{true, machine::port::kMode, 0x0B},
                                   {true, machine::port::kCodeLow, 0x51},
                                   {true, machine::port::kCodeHigh, 0x34 - 0x20}};
  // The first sixteen line selects carry 20h on top of the line number and the second sixteen do
  // not, which tells the two halves of the glyph apart.
  for (int h = 0; h < 2; ++h) {
    for (int line = 0; line < 16; ++line) {
      expected.push_back({true, machine::port::kLine, h == 0 ? line + 0x20 : line});
      // The value read is the glyph's; only the access itself is compared.
      expected.push_back({false, machine::port::kPattern, 0});
    }
  }
  expected.push_back({true, machine::port::kMode, 0x0A});
  // Must stop the test on a mismatch, because the loop below indexes both lists by the trace's
  // length.
  ASSERT_EQ(trace.size(), expected.size());
  for (std::size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].write, expected[i].write) << i;
    EXPECT_EQ(trace[i].port, expected[i].port) << i;
    if (expected[i].write) {
      EXPECT_EQ(trace[i].value, expected[i].value) << i;
    }
  }
}

struct CodeCase {
  const char* name;
  std::string text;
  std::vector<test::Requested> requested;  // code, glyph lines read (16 a half)
};
// The test framework calls this when it reports a case, so a failure shows the name and not raw
// bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class CharacterCodeTest : public DrawBigTextTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CharacterCodeTest, ChoosesCodeAndWidth) {
  // The codes are put together again from the port writes: 14h written to the high port and 51h to
  // the low one give 3451h.
  EXPECT_EQ(test::RequestedCharacters(traced(GetParam().text)), GetParam().requested);
}

// ASCII bytes map to 2900h plus the byte and half-width kana to 2A00h plus the byte, so 41h asks
// for 2941h and B1h for 2AB1h. Of the double-byte codes, those from 2921h to 2B7Eh are half width,
// and the bounds case tests the code on each side of both limits. In the last case the literal is
// split because "\x81A" would be read as a single hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Characters, CharacterCodeTest,
    ::testing::Values(
        CodeCase{"Ascii", "A~ ", {{0x2941, 16}, {0x297E, 16}, {0x2920, 16}}},
        CodeCase{"HalfWidthKana", "\xA1\xB1\xDF", {{0x2AA1, 16}, {0x2AB1, 16}, {0x2ADF, 16}}},
        CodeCase{"ControlBytesAreBlank",
                 std::string("\x00\x01\x1F", 3),
                 {{0x2920, 16}, {0x2920, 16}, {0x2920, 16}}},
        CodeCase{
            "DelAnd80hAndA0hAreBlank", "\x7F\x80\xA0", {{0x2920, 16}, {0x2920, 16}, {0x2920, 16}}},
        CodeCase{"FDhToFFhAreBlank", "\xFD\xFE\xFF", {{0x2920, 16}, {0x2920, 16}, {0x2920, 16}}},
        CodeCase{"Kanji", "\x8A\xCF", {{0x3451, 32}}},
        CodeCase{"MachineHalfWidthBi", "\x85\xF5", {{0x2A77, 16}}},
        CodeCase{"UserDefined", "\xEB\xA0", {{0x7622, 32}}},
        CodeCase{"FirstAndLastTrailBytes",
                 "\x81\x40\x81\x7E\x81\x80\x81\xFC",
                 {{0x2121, 32}, {0x215F, 32}, {0x2160, 32}, {0x227E, 32}}},
        CodeCase{"LeadBytesE0hToEFh", "\xE0\x40\xEF\xFC", {{0x5F21, 32}, {0x7E7E, 32}}},
        CodeCase{"HalfWidthRowsBounds",
                 "\x84\xFC\x85\x40\x86\x9E\x86\x9F",
                 {{0x287E, 32}, {0x2921, 16}, {0x2B7E, 16}, {0x2C21, 32}}},
        CodeCase{"LeadByteLastIsIgnored", "A\x81", {{0x2941, 16}}},
        CodeCase{"LeadByteAloneIsIgnored", "\xEB", {}},
        CodeCase{"LeadTakesAnyNextByteAsTrail",
                 "\x81"
                 "A",
                 {{0x2122, 32}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string text;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadCharacterTest : public DrawBigTextTest, public ::testing::WithParamInterface<BadCase> {};

// GetParam is static, which lets the lambda use it without capturing anything.
TEST_P(BadCharacterTest, IsError5) {
  EXPECT_EQ(test::RuntimeErrorOf([] { DrawBigText(0, 0, GetParam().text, 1, 1, 7, 0); }), 5);
}

// The trail bytes sit just outside the valid ranges 40h-7Eh and 80h-FCh: 3Fh, 7Fh and FDh. The
// lead bytes F0h, F5h and FCh are errors, unlike FDh to FFh, which the cases above expect as
// blanks. The last case shows that good characters in front do not hide a bad one.
INSTANTIATE_TEST_SUITE_P(
    Characters, BadCharacterTest,
    ::testing::Values(BadCase{"Trail3Fh", "\x81\x3F"}, BadCase{"Trail7Fh", "\x88\x7F"},
                      BadCase{"TrailFDh", "\x81\xFD"}, BadCase{"TrailFFh", "\xE0\xFF"},
                      BadCase{"ControlTrail", "\x81\x0D"}, BadCase{"LeadF0h", "\xF0\x40"},
                      BadCase{"LeadFCh", "\xFC\xFC"},
                      BadCase{"AfterGoodOnes", "AB\x8A\xCF\xF5\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawBigTextTest, EachSetDotIsOneBoxOfScaleSizeInColour) {
  Glyph g;
  g.left[0] = 0x80;    // leftmost dot of the top line
  g.left[7] = 0x10;    // fourth dot from the left
  g.right[15] = 0x01;  // rightmost dot of the bottom line
  test::PutUserGlyph(m().cg, kUserA, g);

  DrawBigText(100, 50, test::SjisOf(kUserA), 3, 2, 5, 0);

  struct Box {
    int x, y;
  } const boxes[] = {{100, 50}, {109, 64}, {145, 80}};
  for (const auto& b : boxes) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(m().graphics.at(b.x + dx, b.y + dy), 5);
    }
  }
  // Three boxes of six pixels make 18; any stray pixel elsewhere would raise the count.
  EXPECT_EQ(test::CountSet(m().graphics), 3 * 3 * 2);
}

// Expected pixels are taken from the generator's own glyphs, so the test does not depend on the
// shapes of the font. The ASCII letter is 8 pixels wide, which puts the kanji's halves at x 16 and
// x 24.
TEST_F(DrawBigTextTest, NaturalSizeIsTheGlyphPixelForPixel) {
  const std::uint16_t kanji = 0x3451;
  DrawBigText(8, 16, "A\x8A\xCF", 1, 1, 7, 0);
  const Glyph a = m().cg.glyph(0x2941);
  const Glyph k = m().cg.glyph(kanji);
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 8; ++dot) {
      const int bit = 0x80 >> dot;
      const auto li = static_cast<std::size_t>(line);
      EXPECT_EQ(m().graphics.at(8 + dot, 16 + line), (a.left[li] & bit) ? 7 : 0);
      EXPECT_EQ(m().graphics.at(16 + dot, 16 + line), (k.left[li] & bit) ? 7 : 0);
      EXPECT_EQ(m().graphics.at(24 + dot, 16 + line), (k.right[li] & bit) ? 7 : 0);
    }
  }
}

// Sixteen dots of four pixels cover x 10 to 73. The whole row is scanned so that a pixel too many
// on either side is caught.
TEST_F(DrawBigTextTest, FullWidthCharacterCoversSixtyFourPixelsAtScaleFour) {
  test::PutUserGlyph(m().cg, kUserA, test::SolidGlyph());
  DrawBigText(10, 0, test::SjisOf(kUserA), 4, 1, 3, 0);
  for (int x = 0; x < 640; ++x) EXPECT_EQ(m().graphics.at(x, 0), x >= 10 && x < 74 ? 3 : 0) << x;
  EXPECT_EQ(test::CountSet(m().graphics), 64 * 16);
}

// The next character begins where the running column says: drawing both in one call
// gives the union of each drawn alone at its own place.
struct AdvanceCase {
  const char* name;
  std::string first;
  // Width in half-width cells of eight dots: the mixed case is 1 + 2 + 1 + 2 = 6.
  int units;
};
void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

class AdvanceTest : public DrawBigTextTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTest, NextCharacterStartsAfterWidthUnits) {
  test::PutUserGlyph(m().cg, kUserA, test::SolidGlyph());
  Glyph g;
  g.left.fill(0x81);
  g.right.fill(0x18);
  test::PutUserGlyph(m().cg, kUserB, g);
  // A solid block follows the tested text, so a wrong starting column shows even when the text
  // itself is blank, as with the control byte.
  const std::string block = test::SjisOf(kUserA);
  constexpr int kXScale = 4;
  const int x = 16;

  DrawBigText(x, 8, GetParam().first, kXScale, 2, 7, 0);
  DrawBigText(static_cast<std::int16_t>(x + 8 * kXScale * GetParam().units), 8, block, kXScale, 2,
              7, 0);
  const auto apart = test::Pixels(m().graphics);
  // Without this the second picture would be drawn over the first, and a misplaced block could go
  // unnoticed.
  m().graphics.clear();
  DrawBigText(x, 8, GetParam().first + block, kXScale, 2, 7, 0);
  EXPECT_EQ(test::Pixels(m().graphics), apart);
}

INSTANTIATE_TEST_SUITE_P(Widths, AdvanceTest,
                         ::testing::Values(AdvanceCase{"Ascii", "W", 1},
                                           AdvanceCase{"Control", "\x07", 1},
                                           AdvanceCase{"ByteFFh", "\xFF", 1},
                                           AdvanceCase{"Kana", "\xB6", 1},
                                           AdvanceCase{"HalfWidthBi", "\x85\xF5", 1},
                                           AdvanceCase{"Kanji", "\x8A\xCF", 2},
                                           AdvanceCase{"UserDefined", "\xEB\xA1", 2},
                                           AdvanceCase{"Mixed", "A\x8A\xCF\x85\xF5\xEB\xA1", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shift of each glyph line, top to bottom, measured on a glyph whose left dot is
// set on every line.
struct SlantCase {
  // The shifts are in screen pixels, positive to the right. An empty list, as in the upright case,
  // stands for sixteen zeros.
  const char* name;
  std::int16_t xScale;
  std::int16_t slant;
  std::array<int, 16> shift;
};
void PrintTo(const SlantCase& c, std::ostream* os) { *os << c.name; }

class SlantTest : public DrawBigTextTest, public ::testing::WithParamInterface<SlantCase> {};

TEST_P(SlantTest, ShiftsEachLineByItsOwnAmount) {
  Glyph g;
  g.left.fill(0x80);
  test::PutUserGlyph(m().cg, kUserA, g);
  const int x = 100;
  const auto& c = GetParam();
  DrawBigText(x, 0, test::SjisOf(kUserA), c.xScale, 1, 7, c.slant);
  for (int line = 0; line < 16; ++line) {
    const int left = x + c.shift[static_cast<std::size_t>(line)];
    // One pixel beyond each side of the box is looked at too, so a box that is too wide or off by
    // one fails.
    for (int px = left - 1; px <= left + c.xScale; ++px) {
      const bool inBox = px >= left && px < left + c.xScale;
      EXPECT_EQ(m().graphics.at(px, line), inBox ? 7 : 0) << "line " << line << " x " << px;
    }
  }
  EXPECT_EQ(test::CountSet(m().graphics), 16 * c.xScale);
}

// Each shift is (15 - line) * xScale * slant / 8, with the fraction dropped towards zero. At scale
// 3 and slant 1 the top line moves 45 / 8 = 5 pixels and the third 39 / 8 = 4. With slant -1 the
// top line gives -5, not -6, so the negative cases mirror the positive ones.
INSTANTIATE_TEST_SUITE_P(
    Slants, SlantTest,
    ::testing::Values(
        SlantCase{"Scale4Slant2", 4, 2, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        SlantCase{"Scale4Slant1", 4, 1, {7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0}},
        SlantCase{"Scale4SlantMinus1",
                  4,
                  -1,
                  {-7, -7, -6, -6, -5, -5, -4, -4, -3, -3, -2, -2, -1, -1, 0, 0}},
        SlantCase{"Scale3Slant1", 3, 1, {5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 1, 1, 1, 0, 0, 0}},
        SlantCase{"Scale3Slant2", 3, 2, {11, 10, 9, 9, 8, 7, 6, 6, 5, 4, 3, 3, 2, 1, 0, 0}},
        SlantCase{"Scale3SlantMinus1",
                  3,
                  -1,
                  {-5, -5, -4, -4, -4, -3, -3, -3, -2, -2, -1, -1, -1, 0, 0, 0}},
        SlantCase{"Upright", 3, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawBigTextTest, SlantMovesDotsSidewaysOnly) {
  Glyph g;
  g.right[0] = 0x01;
  test::PutUserGlyph(m().cg, kUserA, g);
  DrawBigText(0, 20, test::SjisOf(kUserA), 2, 3, 9, 2);
  // Line 0, dot 15: x 30 plus (15 * 2 * 2) \ 8 = 7; y unchanged.
  for (int y = 19; y <= 23; ++y) {
    for (int x = 36; x <= 39; ++x) {
      EXPECT_EQ(m().graphics.at(x, y), (y >= 20 && y <= 22 && x >= 37 && x <= 38) ? 9 : 0);
    }
  }
}

// The limit applies to the product before the division: 45000 / 8 = 5625 would fit in sixteen
// bits, yet error 6 is expected. The dot has to be on the top line, where the factor is 15.
TEST_F(DrawBigTextTest, SlantProductBeyondSixteenBitsIsOverflow) {
  Glyph g;
  g.left[0] = 0x80;
  test::PutUserGlyph(m().cg, kUserA, g);
  // 15 * 3000 > 32767
  EXPECT_EQ(test::RuntimeErrorOf([] { DrawBigText(0, 0, test::SjisOf(kUserA), 3000, 1, 7, 1); }),
            6);
}

// The first block fits across, as 624 + 16 = 640, but only 8 of its 16 lines are above the bottom
// edge at 400. The second keeps just its lower right quarter, 8 by 8, and the counts add up
// because the two do not overlap.
TEST_F(DrawBigTextTest, OffScreenPartsAreClipped) {
  test::PutUserGlyph(m().cg, kUserA, test::SolidGlyph());
  DrawBigText(624, 392, test::SjisOf(kUserA), 1, 1, 2, 0);
  EXPECT_EQ(test::CountSet(m().graphics), 16 * 8);
  DrawBigText(-8, -8, test::SjisOf(kUserA), 1, 1, 2, 0);
  EXPECT_EQ(test::CountSet(m().graphics), 16 * 8 + 8 * 8);
}

}  // namespace
}  // namespace qz::chrprc01
