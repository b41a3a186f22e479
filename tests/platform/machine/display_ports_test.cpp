/*
 * Checks the port interface through which a program selects a character, picks a line and reads or
 * writes its pattern bytes. The helpers drive the ports in the order a program would: dot access
 * on, code, then line and pattern in turn, then back to code access. Results are compared both
 * through the ports and directly in the CharGenerator behind them. Further tests cover the mode
 * flip-flops and the access trace.
 */
#include "platform/machine/display_ports.h"

#include <gtest/gtest.h>

#include "platform/machine/char_generator.h"

namespace qz::machine {
namespace {

constexpr std::uint16_t kUserCode = 0x7623;
constexpr int kLeftHalfLine = 0x20;

class DisplayPortsTest : public testing::Test {
 protected:
  void Select(std::uint16_t code) {
    ports.out(port::kCodeLow, code & 0xFF);
    // The port takes the high byte less 0x20, so 0x7623 goes out as 0x23 and then 0x56.
    ports.out(port::kCodeHigh, (code >> 8) - 0x20);
  }
  // The program's run of pattern writes: left half lines 0-15, then the right half.
  void WriteGlyph(std::uint16_t code, const Glyph& glyph, bool dotAccess) {
    // Left out on request, so that a test can show the same writes having no effect.
    if (dotAccess) ports.out(port::kMode, mode::kDotAccess);
    Select(code);
    for (int line = 0; line < 16; ++line) {
      ports.out(port::kLine, line + kLeftHalfLine);
      ports.out(port::kPattern, glyph.left[static_cast<std::size_t>(line)]);
      ports.out(port::kLine, line);
      ports.out(port::kPattern, glyph.right[static_cast<std::size_t>(line)]);
    }
    if (dotAccess) ports.out(port::kMode, mode::kCodeAccess);
  }
  Glyph ReadGlyph(std::uint16_t code) {
    Glyph glyph;
    ports.out(port::kMode, mode::kDotAccess);
    Select(code);
    for (int line = 0; line < 16; ++line) {
      ports.out(port::kLine, line + kLeftHalfLine);
      glyph.left[static_cast<std::size_t>(line)] =
          static_cast<std::uint8_t>(ports.in(port::kPattern));
      ports.out(port::kLine, line);
      glyph.right[static_cast<std::size_t>(line)] =
          static_cast<std::uint8_t>(ports.in(port::kPattern));
    }
    ports.out(port::kMode, mode::kCodeAccess);
    return glyph;
  }
  static Glyph Sample() {
    Glyph glyph;
    for (std::size_t i = 0; i < 16; ++i) {
      glyph.left[i] = static_cast<std::uint8_t>(0x80 >> (i % 8) | i);
      glyph.right[i] = static_cast<std::uint8_t>(0xF0 ^ (i * 17));
    }
    return glyph;
  }
  // Must be declared before `ports`, which is built from it.
  CharGenerator cg;
  DisplayPorts ports{cg};
};

TEST_F(DisplayPortsTest, ModeFlipFlops) {
  EXPECT_FALSE(ports.dotAccess());
  EXPECT_FALSE(ports.verticalLineMode());
  struct Step {
    int value;
    bool dotAccess, verticalLine;
  };
  // Bits 1 to 3 choose a flip-flop and bit 0 is its new value: 0x0B sets number 5, dot access.
  // Flip-flop 0 works inversely, since clearing it turns the vertical line on. The steps share one
  // object, so each row also relies on the state left by the rows before it.
  const Step steps[] = {
      {mode::kDotAccess, true, false},
      {mode::kVerticalLine, true, true},
      {mode::kCodeAccess, false, true},
      {0x01, false, false},  // simple graphics
      {0x04, false, false},  // another flip-flop: no change here
      {0x10, false, true},   // bits above 3 ignored: flip-flop 0 cleared
      {0x1B, true, true},
  };
  for (const auto& s : steps) {
    ports.out(port::kMode, s.value);
    EXPECT_EQ(ports.dotAccess(), s.dotAccess) << "after " << s.value;
    EXPECT_EQ(ports.verticalLineMode(), s.verticalLine) << "after " << s.value;
  }
}

TEST_F(DisplayPortsTest, CodePortsSelectTheJisCode) {
  Select(0x3441);
  EXPECT_EQ(ports.selectedCode(), 0x3441);
  Select(0x2941);  // half-width rows: high byte 09h
  EXPECT_EQ(ports.selectedCode(), 0x2941);
}

TEST_F(DisplayPortsTest, UserGlyphWrittenThroughThePatternPortReadsBack) {
  const Glyph sample = Sample();
  WriteGlyph(kUserCode, sample, true);
  // Looks in the generator first, so that a matching error in writing and reading by port cannot
  // hide.
  EXPECT_EQ(cg.glyph(kUserCode), sample);
  EXPECT_EQ(ReadGlyph(kUserCode), sample);
  EXPECT_FALSE(ports.dotAccess());
}

TEST_F(DisplayPortsTest, PatternPortNeedsDotAccess) {
  const auto version = cg.version();
  WriteGlyph(kUserCode, Sample(), false);
  EXPECT_EQ(cg.glyph(kUserCode), Glyph{});
  // The version must stand still too, since a refused write is no change.
  EXPECT_EQ(cg.version(), version);

  // Now the glyph is really stored and its first left byte is 0x80, so a 0 read below comes from
  // the mode and not from an empty cell.
  WriteGlyph(kUserCode, Sample(), true);
  Select(kUserCode);
  ports.out(port::kLine, kLeftHalfLine);
  EXPECT_EQ(ports.in(port::kPattern), 0);  // code access reads nothing
}

TEST_F(DisplayPortsTest, FixedGlyphsReadThroughThePorts) {
  constexpr std::uint16_t kKanji = 0x3441;
  EXPECT_EQ(ReadGlyph(kKanji), cg.glyph(kKanji));
}

TEST_F(DisplayPortsTest, TraceRecordsEveryAccess) {
  std::vector<PortAccess> trace;
  ports.setTrace(&trace);
  ports.out(port::kMode, mode::kDotAccess);
  Select(kUserCode);
  // Sends 0x23, by chance the same value as the low code byte; the port number tells the two
  // entries apart.
  ports.out(port::kLine, 3 + kLeftHalfLine);
  ports.out(port::kPattern, 0x5A);
  const int read = ports.in(port::kPattern);
  EXPECT_EQ(read, 0x5A);
  const std::vector<PortAccess> expected = {
      {true, port::kMode, 0x0B}, {true, port::kCodeLow, 0x23}, {true, port::kCodeHigh, 0x56},
      {true, port::kLine, 0x23}, {true, port::kPattern, 0x5A}, {false, port::kPattern, 0x5A},
  };
  EXPECT_EQ(trace, expected);
  // Detaches the vector, after which accesses must leave it at its six entries.
  ports.setTrace(nullptr);
  ports.out(port::kMode, mode::kCodeAccess);
  EXPECT_EQ(trace.size(), expected.size());
}

}  // namespace
}  // namespace qz::machine
