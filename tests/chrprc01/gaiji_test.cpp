/*
 * Checks DefineGaiji by its port writes, by the glyph bytes it stores and by the dots that
 * DrawBigText then puts on the graphics plane. CountingPattern and CountingGlyph are the same 32
 * bytes as text and as bytes, so a test feeds in the first and expects the second. The fixture
 * builds a fresh runtime for each test, and the functions under test act on that runtime's
 * machine. The parameterised suite covers how pattern text turns into bytes, and the last test
 * covers codes that must change nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "chrprc01/chrprc01.h"
#include "chrprc01/chrprc01_helpers.h"
#include "support/test_runtime.h"

namespace qz::chrprc01 {
namespace {

using machine::Glyph;
using machine::PortAccess;
namespace port = machine::port;

// Left half 00h, 11h, ..., FFh; right half 0Fh, 1Eh, ... as two-digit pairs.
std::string CountingPattern() {
  static const char* hex = "0123456789ABCDEF";
  std::string p;
  for (int line = 0; line < 16; ++line) p += {hex[line], hex[line]};
  for (int line = 0; line < 16; ++line) p += {hex[line], hex[15 - line]};
  return p;
}

Glyph CountingGlyph() {
  Glyph g;
  for (int line = 0; line < 16; ++line) {
    g.left[static_cast<std::size_t>(line)] = static_cast<std::uint8_t>(line * 0x11);
    g.right[static_cast<std::size_t>(line)] = static_cast<std::uint8_t>(line * 0x10 + 15 - line);
  }
  return g;
}

class DefineGaijiTest : public ::testing::Test {
 protected:
  machine::Machine& m() { return rt_.machine(); }
  test::TestRuntime rt_;
};

TEST_F(DefineGaijiTest, WritesThirtyTwoBytesLeftHalfFirst) {
  std::vector<PortAccess> trace;
  m().ports.setTrace(&trace);
  DefineGaiji(0x7622, CountingPattern());
  // The trace vector is local, so it is detached before the glyph is read and before it goes out
  // of scope.
  m().ports.setTrace(nullptr);

  const Glyph g = CountingGlyph();
  // Code 0x7622 goes out low byte first; its high byte is sent less 0x20, so 0x76 becomes 0x56.
  std::vector<PortAccess> expected{{true, machine::port::kMode, 0x0B},
                                   {true, machine::port::kCodeLow, 0x22},
                                   {true, machine::port::kCodeHigh, 0x56}};
  for (int h = 0; h < 2; ++h) {
    for (int line = 0; line < 16; ++line) {
      const auto li = static_cast<std::size_t>(line);
      expected.push_back({true, machine::port::kLine, h == 0 ? line + 0x20 : line});
      expected.push_back({true, machine::port::kPattern, h == 0 ? g.left[li] : g.right[li]});
    }
  }
  expected.push_back({true, machine::port::kMode, 0x0A});
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(m().cg.glyph(0x7622), g);
}

TEST_F(DefineGaijiTest, DefinedGlyphIsDrawnByDrawBigText) {
  DefineGaiji(0x7631, CountingPattern());
  // The Shift JIS bytes EB AF are the code 0x7631 defined above.
  DrawBigText(0, 0, "\xEB\xAF", 1, 1, 7, 0);
  const Glyph g = CountingGlyph();
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 16; ++dot) {
      const auto li = static_cast<std::size_t>(line);
      const int byte = dot < 8 ? g.left[li] : g.right[li];
      // Bit 0x80 is the leftmost dot of either half, so dot 8 is bit 0x80 of the right byte.
      EXPECT_EQ(m().graphics.at(dot, line), (byte & (0x80 >> (dot % 8))) ? 7 : 0);
    }
  }
}

struct PatternCase {
  const char* name;
  std::string pattern;
  std::vector<int> leftThenRight;  // the first bytes; the rest are 0
};
// GoogleTest picks this up by argument type and shows the name in place of a raw dump.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class PatternTextTest : public DefineGaijiTest,
                        public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternTextTest, ReadsPairsAsHex) {
  // A glyph already there is overwritten whole, also where the pattern is short.
  test::PutUserGlyph(m().cg, 0x7640, test::SolidGlyph());
  DefineGaiji(0x7640, GetParam().pattern);
  std::array<int, 32> bytes{};
  // The target holds 32 values, so a case may list at most that many; entries it omits stay 0.
  std::copy(GetParam().leftThenRight.begin(), GetParam().leftThenRight.end(), bytes.begin());
  const Glyph g = m().cg.glyph(0x7640);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(g.left[i], bytes[i]) << "left line " << i;
    EXPECT_EQ(g.right[i], bytes[16 + i]) << "right line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternTextTest,
    ::testing::Values(PatternCase{"Empty", "", {}},
                      PatternCase{"LowerCase", "abcdef0a", {0xAB, 0xCD, 0xEF, 0x0A}},
                      PatternCase{"ShortEndsInOneDigit", "FF8", {0xFF, 0x08}},
                      PatternCase{"NoLeadingDigit", "G1 1", {0x00, 0x00}},
                      PatternCase{"SecondNotADigit", "1G", {0x01}},
                      PatternCase{"RightHalfStartsAtDigit33",
                                  std::string(32, '0') + "7E",
                                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E}},
                      PatternCase{"LongerIsCut", std::string(64, 'F') + "12",
                                  std::vector<int>(32, 0xFF)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefineGaijiTest, CodeOutsideUserRowChangesNoGlyph) {
  const std::uint16_t probes[] = {0x2121, 0x2941, 0x3451, 0x7621, 0x7622, 0x767E, 0x7E7E};
  test::PutUserGlyph(m().cg, 0x7622, test::SolidGlyph());
  std::vector<Glyph> before;
  for (auto c : probes) before.push_back(m().cg.glyph(c));

  // Some codes miss by one part alone: 0x22 has a usable low byte but no high byte, while 0x7522
  // and 0x7722 are the rows next to 0x76. The all-zero pattern would show if it reached the solid
  // glyph at 0x7622.
  const std::int16_t codes[] = {0, 0x22, 0x3451, 0x2941, 0x7722, 0x7522, -1, -32768, 32767};
  for (auto code : codes) DefineGaiji(code, std::string(64, '0'));

  for (std::size_t i = 0; i < std::size(probes); ++i) {
    EXPECT_EQ(m().cg.glyph(probes[i]), before[i]) << std::hex << probes[i];
  }
  EXPECT_FALSE(m().ports.dotAccess());
}

}  // namespace
}  // namespace qz::chrprc01
