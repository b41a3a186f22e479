/*
 * Paints plain rectangles and ASCII text straight into a frame's pixels. Fill and DrawHostText
 * clip against the frame themselves, and FrameRect and Badge draw through them, so coordinates may
 * lie outside the picture. Nothing is blended: a later call covers an earlier one, so a panel goes
 * first and its text last.
 */
#include "frontends/controls/host_drawing.h"

#include <algorithm>
#include <cstdint>

#include "platform/machine/char_generator.h"

namespace qz::frontends {
namespace {

constexpr std::uint16_t kHalfWidthRoman = 0x2900;

}  // namespace

void Fill(machine::Image& frame, Rect r, machine::Rgb colour) {
  // Both corners are clamped before the loops, so a rectangle wholly outside leaves them empty; x
  // -4 with width 10 fills columns 0 to 5.
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, frame.width), y1 = std::min(r.y + r.h, frame.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      frame.pixels[static_cast<std::size_t>(y * frame.width + x)] = colour;
}

void FrameRect(machine::Image& frame, Rect r, int thickness, machine::Rgb colour) {
  Fill(frame, {r.x, r.y, r.w, thickness}, colour);
  Fill(frame, {r.x, r.y + r.h - thickness, r.w, thickness}, colour);
  Fill(frame, {r.x, r.y, thickness, r.h}, colour);
  Fill(frame, {r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

void Badge(machine::Image& frame, int y, std::string_view text) {
  const int w = static_cast<int>(text.size()) * kHostGlyphW + 8;
  const Rect r{frame.width - w - 4, y, w, kHostGlyphH + 4};
  Fill(frame, r, kHostPanel);
  FrameRect(frame, r, 1, kHostGrey);
  DrawHostText(frame, r.x + 4, r.y + 2, text, kHostWhite);
}

// Divides with truncation, so 255 at 50 percent gives 127; keepPercent has to stay within 0 to 100
// for the result to fit a byte.
machine::Rgb Dimmed(machine::Rgb p, int keepPercent) {
  return {static_cast<std::uint8_t>(p.r * keepPercent / 100),
          static_cast<std::uint8_t>(p.g * keepPercent / 100),
          static_cast<std::uint8_t>(p.b * keepPercent / 100)};
}

void DrawHostText(machine::Image& frame, int x, int y, std::string_view ascii,
                  machine::Rgb colour) {
  static const machine::CharGenerator rom;
  for (const char ch : ascii) {
    const auto c = static_cast<unsigned char>(ch);
    const machine::Glyph glyph = rom.glyph(static_cast<std::uint16_t>(
        kHalfWidthRoman + (c >= 0x20 && c < 0x7F ? c : static_cast<unsigned char>('?'))));
    for (int dy = 0; dy < kHostGlyphH; ++dy)
      for (int dx = 0; dx < kHostGlyphW; ++dx) {
        const int px = x + dx, py = y + dy;
        // Bit 7 is the leftmost pixel. The bounds are tested per pixel, so a glyph across the edge
        // is drawn in part.
        if ((glyph.left[static_cast<std::size_t>(dy)] & (0x80 >> dx)) == 0 || px < 0 || py < 0 ||
            px >= frame.width || py >= frame.height)
          continue;
        frame.pixels[static_cast<std::size_t>(py * frame.width + px)] = colour;
      }
    x += kHostGlyphW;
  }
}

}  // namespace qz::frontends
