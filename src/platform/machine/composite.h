// The picture the monitor shows: the text plane over the graphics plane.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/palette.h"

namespace qz::machine {

struct Machine;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row from the top left
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Graphics pixels in their palette colour; the text plane in the 8 digital colours:
// a character's lit dots in its cell's colour, a reverse cell lit except the glyph's
// dots, underline on the cell's bottom pixel row, vertical line (when the mode shows
// it) on its leftmost column; a cell without the shown bit shows nothing. Blinking
// cells are lit when blinkLit. No pointer and no cursor.
Image Compose(const Machine& machine, bool blinkLit = true);

// The same picture's pixel rows [top, bottom) into an image of the screen's size, the
// other rows left as they are: all a front end redraws when only those rows changed.
void ComposeRows(const Machine& machine, Image& image, int top, int bottom, bool blinkLit = true);

}  // namespace qz::machine
