// What the window draws over the composed screen: the mouse driver's pointer and the
// text cursor. Dumps and screenshots leave both out.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/machine/composite.h"
#include "platform/machine/text_plane.h"

namespace qz::frontends {

// The pointer's arrow, tip at the mouse position: '#' outline, 'o' fill.
inline constexpr std::array<std::string_view, 17> kPointerShape = {
    "#",        "##",       "#o#",       "#oo#",       "#ooo#",       "#oooo#",
    "#ooooo#",  "#oooooo#", "#ooooooo#", "#oooooooo#", "#ooooo#####", "#oo#oo#",
    "#o# #oo#", "##  #oo#", "#    #oo#", "     #oo#",  "      ##",
};
inline constexpr int kPointerWidth = 11;
inline constexpr int kPointerHeight = static_cast<int>(kPointerShape.size());
inline constexpr machine::Rgb kPointerOutline{0, 0, 0};
inline constexpr machine::Rgb kPointerFill{255, 255, 255};

inline void DrawPointer(machine::Image& image, int x, int y) {
  for (int dy = 0; dy < kPointerHeight; ++dy) {
    const std::string_view row = kPointerShape[static_cast<std::size_t>(dy)];
    for (int dx = 0; dx < static_cast<int>(row.size()); ++dx) {
      const int px = x + dx, py = y + dy;
      if (row[static_cast<std::size_t>(dx)] == ' ' || px < 0 || py < 0 || px >= image.width ||
          py >= image.height)
        continue;
      image.pixels[static_cast<std::size_t>(py * image.width + px)] =
          row[static_cast<std::size_t>(dx)] == '#' ? kPointerOutline : kPointerFill;
    }
  }
}

// The cursor: a bar on the bottom two pixel rows of its cell, in the cell's colour
// (white where that is black), black on a lit reverse cell. After printing into
// column 80 it waits in that cell for the next character.
inline constexpr int kCursorBarHeight = 2;
inline machine::Rgb CursorColour(std::uint8_t attribute) {
  const machine::Rgb colour{static_cast<std::uint8_t>(attribute & machine::attr::kRed ? 255 : 0),
                            static_cast<std::uint8_t>(attribute & machine::attr::kGreen ? 255 : 0),
                            static_cast<std::uint8_t>(attribute & machine::attr::kBlue ? 255 : 0)};
  const bool black = colour == machine::Rgb{0, 0, 0};
  if (attribute & machine::attr::kReverse)
    return black ? machine::Rgb{255, 255, 255} : machine::Rgb{0, 0, 0};
  return black ? machine::Rgb{255, 255, 255} : colour;
}
inline void DrawCursor(machine::Image& image, const machine::Cursor& cursor,
                       std::uint8_t attribute) {
  const int column = std::clamp(cursor.column, 1, machine::kTextColumns);
  const int row = std::clamp(cursor.row, 1, machine::kTextRows);
  const machine::Rgb colour = CursorColour(attribute);
  const int x0 = 8 * (column - 1);
  const int y1 = 16 * row;
  for (int y = y1 - kCursorBarHeight; y < y1; ++y)
    for (int x = x0; x < x0 + 8; ++x)
      image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
}

}  // namespace qz::frontends
