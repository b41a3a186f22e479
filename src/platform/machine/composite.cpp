/*
 * Paints the graphics plane through the palette first, then lays the text cells' lit dots over it,
 * so unlit dots leave the graphics visible. The full picture is the row-range painter run over the
 * whole screen height. Each shown cell's glyph is fetched by its code, altered by its attribute
 * bits and clipped to the requested pixel rows.
 */
#include "platform/machine/composite.h"

#include <algorithm>
#include <array>

#include "platform/machine/machine.h"

namespace qz::machine {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr std::uint16_t kHalfWidthRoman = 0x2900;
constexpr std::uint16_t kHalfWidthKana = 0x2A00;

using Pattern = std::array<std::uint8_t, kCellHeight>;

Rgb DigitalColour(std::uint8_t attribute) {
  const auto on = [attribute](std::uint8_t bit) {
    return static_cast<std::uint8_t>((attribute & bit) != 0 ? 255 : 0);
  };
  return {on(attr::kRed), on(attr::kGreen), on(attr::kBlue)};
}

// The dots a cell's code shows: a single-byte character's half-width glyph, or one
// half of a double-byte character's glyph.
Pattern CellPattern(const CharGenerator& cg, std::uint16_t code) {
  if (code < 0x100) {
    // Adding the base selects the generator row: 41h becomes 2941h and B1h becomes 2AB1h. Single
    // bytes outside the two ranges come out blank.
    if (code >= 0x20 && code <= 0x7E) return cg.glyph(kHalfWidthRoman + code).left;
    if (code >= 0xA1 && code <= 0xDF) return cg.glyph(kHalfWidthKana + code).left;
    return {};
  }
  // The flag must be cleared before the lookup, because the generator takes all 16 bits as the
  // code.
  if ((code & kRightHalfFlag) != 0)
    return cg.glyph(static_cast<std::uint16_t>(code & ~kRightHalfFlag)).right;
  return cg.glyph(code).left;
}

}  // namespace

Image Compose(const Machine& machine, bool blinkLit) {
  Image image;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.pixels.resize(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  ComposeRows(machine, image, 0, kScreenHeight, blinkLit);
  return image;
}

void ComposeRows(const Machine& machine, Image& image, int top, int bottom, bool blinkLit) {
  top = std::max(top, 0);
  bottom = std::min(bottom, kScreenHeight);
  if (top >= bottom) return;
  std::array<Rgb, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[static_cast<std::size_t>(i)] = machine.palette.rgb(i);
  const auto graphics = machine.graphics.pixels();
  const auto first = static_cast<std::size_t>(top * kScreenWidth);
  const auto last = static_cast<std::size_t>(bottom * kScreenWidth);
  for (std::size_t i = first; i < last; ++i) image.pixels[i] = colours[graphics[i]];

  const TextPlane& text = machine.text;
  const bool verticalLines = machine.ports.verticalLineMode();
  for (int row = top / kCellHeight + 1; row <= (bottom - 1) / kCellHeight + 1; ++row) {
    const int cellTop = (row - 1) * kCellHeight;
    const int y0 = std::max(top - cellTop, 0), y1 = std::min(bottom - cellTop, kCellHeight);
    for (int column = 1; column <= kTextColumns; ++column) {
      const std::uint8_t a = text.attribute(row, column);
      if ((a & attr::kShown) == 0) continue;
      if ((a & attr::kBlink) != 0 && !blinkLit) continue;
      Pattern dots = CellPattern(machine.cg, text.code(row, column));
      if ((a & attr::kReverse) != 0)
        for (auto& line : dots) line = static_cast<std::uint8_t>(~line);
      // Set after the reversal, so a reverse cell's underline stays lit instead of being inverted
      // away.
      if ((a & attr::kUnderline) != 0) dots[kCellHeight - 1] = 0xFF;
      if ((a & attr::kVerticalLine) != 0 && verticalLines)
        for (auto& line : dots) line |= 0x80;

      const Rgb colour = DigitalColour(a);
      Rgb* cell = image.pixels.data() + (cellTop + y0) * kScreenWidth + (column - 1) * kCellWidth;
      for (int y = y0; y < y1; ++y, cell += kScreenWidth) {
        const std::uint8_t bits = dots[static_cast<std::size_t>(y)];
        // The loop's increment still runs on continue, so cell moves down with y.
        if (bits == 0) continue;
        for (int x = 0; x < kCellWidth; ++x)
          if ((bits & (0x80 >> x)) != 0) cell[x] = colour;
      }
    }
  }
}

}  // namespace qz::machine
