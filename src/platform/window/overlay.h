// What the window draws over the composed screen: the mouse driver's pointer and the
// text cursor. Dumps and screenshots leave both out.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/composite.h"
#include "platform/text_plane.h"

namespace qz::platform::window {

// The pointer's arrow, tip at the mouse position: '#' outline, 'o' fill.
inline constexpr std::array<std::string_view, 17> kPointerShape = {
    "#",        "##",       "#o#",       "#oo#",       "#ooo#",       "#oooo#",
    "#ooooo#",  "#oooooo#", "#ooooooo#", "#oooooooo#", "#ooooo#####", "#oo#oo#",
    "#o# #oo#", "##  #oo#", "#    #oo#", "     #oo#",  "      ##",
};
inline constexpr int kPointerWidth = 11;
inline constexpr int kPointerHeight = static_cast<int>(kPointerShape.size());
inline constexpr Rgb kPointerOutline{0, 0, 0};
inline constexpr Rgb kPointerFill{255, 255, 255};

inline void DrawPointer(Image& image, int x, int y) {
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

// The cursor: the bottom two pixel rows of its cell, inverted so that it shows on any
// colour. After printing into column 80 it waits there for the next character.
inline constexpr int kCursorBarHeight = 2;
inline void DrawCursor(Image& image, const Cursor& cursor) {
  const int column = std::clamp(cursor.column, 1, kTextColumns);
  const int row = std::clamp(cursor.row, 1, kTextRows);
  const int x0 = 8 * (column - 1);
  const int y1 = 16 * row;
  for (int y = y1 - kCursorBarHeight; y < y1; ++y)
    for (int x = x0; x < x0 + 8; ++x) {
      Rgb& p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
      p = {static_cast<std::uint8_t>(255 - p.r), static_cast<std::uint8_t>(255 - p.g),
           static_cast<std::uint8_t>(255 - p.b)};
    }
}

}  // namespace qz::platform::window
