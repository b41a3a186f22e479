/*
 * Checks the character generator, which turns a JIS code into a glyph of 16 lines in one or two
 * 8-dot halves, and the font file whose codes lie in the user-defined row. Fixed glyphs are tested
 * by known lines, dot counts and blank cells. The writable row is tested by writing bytes and
 * reading them back, with version() as the witness of whether something changed. The last test
 * parses the file by itself, without a CharGenerator.
 */
#include "platform/machine/char_generator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace qz::machine {
namespace {

// Adds up the set bits of the 16 line bytes, so 0 means an empty half.
int DotCount(const std::array<std::uint8_t, 16>& half) {
  int n = 0;
  for (auto b : half) n += std::popcount(b);
  return n;
}

bool Blank(const Glyph& g) { return g == Glyph{}; }

// Glyph rows as the font draws them, '#' a lit dot, to compare against known shapes.
std::string Row(const Glyph& g, int line, bool fullWidth) {
  // Bit 7 is the leftmost dot, so the string reads as the line looks: 0x3C gives "..####..".
  std::string s;
  for (int bit = 7; bit >= 0; --bit) s += (g.left[line] >> bit) & 1 ? '#' : '.';
  if (fullWidth)
    for (int bit = 7; bit >= 0; --bit) s += (g.right[line] >> bit) & 1 ? '#' : '.';
  return s;
}

TEST(CharGeneratorRom, KnownGlyphsSitInTheirCells) {
  const CharGenerator cg;
  // The long vowel mark is a bar across the middle of the full-width cell; the full
  // stop sits low in the left half. Wrong ascent or a swapped half shows up here.
  const Glyph bar = cg.glyph(0x213C);
  EXPECT_EQ(Row(bar, 7, true), "..############..");
  EXPECT_EQ(DotCount(bar.left) + DotCount(bar.right), 13);
  const Glyph stop = cg.glyph(0x2123);
  EXPECT_EQ(Row(stop, 11, true), "..##............");
  EXPECT_EQ(Row(stop, 14, true), "..##............");
  EXPECT_EQ(DotCount(stop.right), 0);
  // Roman g reaches the bottom line with its descender, _ is on line 14.
  const Glyph g = cg.glyph(0x2967);
  EXPECT_EQ(Row(g, 15, false), ".#####..");
  EXPECT_EQ(Row(cg.glyph(0x295F), 14, false), "#######.");
  // Half-width katakana a: its top bar on line 2.
  EXPECT_EQ(Row(cg.glyph(0x2AB1), 2, false), "#######.");
}

TEST(CharGeneratorRom, CodesOfEachRangeHaveTheirWidth) {
  const CharGenerator cg;
  struct Case {
    std::uint16_t code;
    const char* what;
    bool rightHalf;
  };
  const Case cases[] = {
      {0x2422, "hiragana a", true},  {0x3451, "kanji kan", true},      {0x2573, "katakana n", true},
      {0x7426, "last kanji", true},  {0x2941, "roman A", false},       {0x297E, "overline", false},
      {0x2ADF, "handakuten", false}, {0x2A77, "half-width bi", false}, {0x2921, "roman !", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Glyph g = cg.glyph(c.code);
    EXPECT_GT(DotCount(g.left), 0);
    // A half-width glyph must leave its right half empty; a full-width one needs dots in both.
    EXPECT_EQ(DotCount(g.right) > 0, c.rightHalf);
  }
}

TEST(CharGeneratorRom, HalfWidthBiIsHiWithTheVoicingMark) {
  const CharGenerator cg;
  const Glyph bi = cg.glyph(0x2A77);
  const Glyph hi = cg.glyph(0x2ACB);
  for (int line = 0; line < 16; ++line) {
    SCOPED_TRACE(line);
    // Every dot of hi is kept; the mark adds dots only in the top lines.
    EXPECT_EQ(bi.left[line] & hi.left[line], hi.left[line]);
    if (line >= 4) {
      EXPECT_EQ(bi.left[line], hi.left[line]);
    }
  }
  // Without this the test would also pass if both codes gave the same glyph.
  EXPECT_GE(DotCount(bi.left) - DotCount(hi.left), 4);
}

TEST(CharGeneratorRom, CodesWithoutGlyphAreBlank) {
  const CharGenerator cg;
  // Several codes sit just past an edge: 0x2920 comes before the first roman code 0x2921, 0x2AE0
  // after 0x2ADF, 0x7427 after the last kanji 0x7426. Others, such as 0x0000 and 0xFFFF, are no
  // JIS codes at all and must still give a blank glyph.
  for (std::uint16_t code : {0x2D21, 0x2920, 0x2A20, 0x2AE0, 0x2B41, 0x7427, 0x7E7E, 0x0000, 0x2020,
                             0x217F, 0x7F21, 0x8140, 0xFFFF}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(Blank(cg.glyph(code)));
  }
}

TEST(CharGeneratorUserRow, StartsBlankAndReadsBackWhatWasWritten) {
  CharGenerator cg;
  EXPECT_TRUE(Blank(cg.glyph(0x7622)));
  const auto v0 = cg.version();
  for (int line = 0; line < 16; ++line) {
    // The 32 bytes all differ, 1 to 16 on the left and 0xF0 down to 0xE1 on the right, so a
    // swapped half or line cannot go unnoticed.
    cg.writeUserByte(0x7622, 0, line, static_cast<std::uint8_t>(line + 1));
    cg.writeUserByte(0x7622, 1, line, static_cast<std::uint8_t>(0xF0 - line));
  }
  // One step for each byte written: 2 halves of 16 lines make 32.
  EXPECT_EQ(cg.version(), v0 + 32);
  const Glyph g = cg.glyph(0x7622);
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(g.left[line], line + 1);
    EXPECT_EQ(g.right[line], 0xF0 - line);
    EXPECT_EQ(cg.patternByte(0x7622, 0, line), line + 1);
    EXPECT_EQ(cg.patternByte(0x7622, 1, line), 0xF0 - line);
  }
  // Its neighbours stay blank; a later write replaces only its own byte.
  EXPECT_TRUE(Blank(cg.glyph(0x7621)));
  EXPECT_TRUE(Blank(cg.glyph(0x7623)));
  cg.writeUserByte(0x7622, 1, 15, 0x00);
  EXPECT_EQ(cg.glyph(0x7622).right[15], 0x00);
  EXPECT_EQ(cg.glyph(0x7622).right[14], 0xF0 - 14);
}

TEST(CharGeneratorUserRow, WritesOutsideItChangeNothing) {
  CharGenerator cg;
  // Stays unwritten, so it supplies the glyphs that the rejected writes must leave as they were.
  const CharGenerator pristine;
  const auto v0 = cg.version();
  struct Case {
    std::uint16_t code;
    int half;
    int line;
  };
  // The codes are fixed glyphs, the rows on both sides of 0x76, and cells 0x20 and 0x7F just
  // outside 0x21 to 0x7E. The last four keep a writable code but take a half or a line out of
  // range.
  const Case cases[] = {
      {0x3451, 0, 3},  {0x2941, 0, 5},  {0x2A77, 0, 0},  {0x7522, 1, 0},
      {0x7722, 0, 0},  {0x7620, 0, 0},  {0x767F, 0, 0},  {0x7622, 2, 0},
      {0x7622, -1, 0}, {0x7622, 0, 16}, {0x7622, 0, -1},
  };
  for (const auto& c : cases) cg.writeUserByte(c.code, c.half, c.line, 0xFF);
  EXPECT_EQ(cg.version(), v0);
  for (std::uint16_t code : {0x3451, 0x2941, 0x2A77, 0x7522, 0x7722, 0x7620, 0x767F, 0x7622})
    EXPECT_EQ(cg.glyph(code), pristine.glyph(code)) << std::hex << code;
  EXPECT_EQ(cg.patternByte(0x7622, 2, 0), 0);
  EXPECT_EQ(cg.patternByte(0x3451, 0, 16), 0);
}

// A reader for just the layout the committed font file promises.
TEST(FontFileAsset, DefinesThePresentationsCharactersInCrLfLines) {
  // Binary mode keeps the CR LF pairs as they are in the file, where text mode may turn them into
  // LF on some platforms.
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/assets/MNT.DAT", std::ios::binary);
  ASSERT_TRUE(in) << "assets/MNT.DAT missing";
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(data.empty());
  ASSERT_TRUE(data.ends_with("\r\n"));
  EXPECT_FALSE(data.ends_with("\r\n\r\n")) << "an empty last line would end the load in error";

  auto isHex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
  std::map<int, std::string> patterns;
  std::size_t pos = 0;
  while (pos < data.size()) {
    const auto end = data.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = data.substr(pos, end - pos);
    pos = end + 2;
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Four digits of code, a comma, then 64 digits for 32 bytes, 16 lines in each of two halves.
    // It must be an ASSERT, because the steps below index and parse the line by these positions.
    ASSERT_EQ(line.size(), 4u + 1 + 64);
    ASSERT_EQ(line[4], ',');
    for (std::size_t i = 0; i < line.size(); ++i)
      if (i != 4) {
        // isxdigit accepts a to f as well, so lower case has to be ruled out separately.
        EXPECT_TRUE(isHex(line[i]) && !std::islower(static_cast<unsigned char>(line[i])));
      }
    const int code = std::stoi(line.substr(0, 4), nullptr, 16);
    EXPECT_EQ(code >> 8, kUserDefinedRow);
    patterns[code] = line.substr(5);
  }

  for (int code : {0x7622, 0x7631, 0x7632, 0x7633, 0x764A, 0x7651, 0x7653, 0x7654, 0x7656}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(patterns.contains(code));
    EXPECT_NE(patterns[code], std::string(64, '0'));
  }
  // Every glyph is its own design.
  std::map<std::string, int> seen;
  // emplace returns false when the pattern is already a key, so two codes with the same dots fail
  // here.
  for (const auto& [code, p] : patterns) EXPECT_TRUE(seen.emplace(p, code).second) << code;
}

}  // namespace
}  // namespace qz::machine
