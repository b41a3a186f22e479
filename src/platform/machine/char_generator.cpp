/*
 * Looks up 16-line glyphs by 16-bit code, either in the fixed tables or in the writable user row.
 * Byte reads go through the same lookup as whole glyphs, so both see a user pattern as soon as it
 * is written. Each stored byte also raises the version.
 */
#include "platform/machine/char_generator.h"

#include <algorithm>

#include "platform/machine/glyph_rom.h"

namespace qz::machine {

namespace {

constexpr int kFirstByte = 0x21;
constexpr int kLastByte = 0x7E;
constexpr int kHalfWidthFirstRow = 0x29;
constexpr int kLines = 16;

constexpr bool InJisRange(int b) { return b >= kFirstByte && b <= kLastByte; }

constexpr bool IsUserDefinedCode(std::uint16_t code) {
  return (code >> 8) == kUserDefinedRow && InJisRange(code & 0xFF);
}

}  // namespace

CharGenerator::CharGenerator() = default;

Glyph CharGenerator::glyph(std::uint16_t code) const {
  const int row = code >> 8;
  const int cell = code & 0xFF;
  Glyph g;
  // Rows 29h-2Bh and 76h also lie inside 21h-7Eh, so both special cases must be tested before the
  // general one. Code 2A77h gives index 1 * 256 + 77h = 375.
  if (IsHalfWidthCode(code)) {
    const auto& src = rom::Glyphs().halfWidth[(row - kHalfWidthFirstRow) * 256 + cell];
    std::copy(std::begin(src), std::end(src), g.left.begin());
  } else if (IsUserDefinedCode(code)) {
    g = userRow_[cell];
  } else if (InJisRange(row) && InJisRange(cell)) {
    // Code 3021h gives (30h - 21h) * 94 + 0 = 1410.
    const auto& src =
        rom::Glyphs().fullWidth[(row - kFirstByte) * rom::kRowCount + (cell - kFirstByte)];
    std::copy(src, src + kLines, g.left.begin());
    std::copy(src + kLines, src + 2 * kLines, g.right.begin());
  }
  return g;
}

std::uint8_t CharGenerator::patternByte(std::uint16_t code, int half, int line) const {
  if (half < 0 || half > 1 || line < 0 || line >= kLines) return 0;
  const Glyph g = glyph(code);
  return half == 0 ? g.left[line] : g.right[line];
}

void CharGenerator::writeUserByte(std::uint16_t code, int half, int line, std::uint8_t value) {
  if (!IsUserDefinedCode(code) || half < 0 || half > 1 || line < 0 || line >= kLines) return;
  Glyph& g = userRow_[code & 0xFF];
  (half == 0 ? g.left : g.right)[line] = value;
  ++version_;
}

}  // namespace qz::machine
