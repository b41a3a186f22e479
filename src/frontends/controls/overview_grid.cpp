/*
 * Lays the steps out as a grid, scales their pictures down and draws the result over the whole
 * frame. The layout depends on the count alone, so an OverviewGrid built again from the same count
 * has the same cells, for drawing as for finding the one under the pointer. Cells are sized from
 * the machine's screen and not from the frame passed in, so DrawOverview needs a frame of that
 * size.
 */
#include "frontends/controls/overview_grid.h"

#include <algorithm>

#include "frontends/controls/host_drawing.h"
#include "frontends/controls/host_text.h"

namespace qz::frontends {
namespace {

constexpr int kGridHeight =
    machine::kScreenHeight - kHostGlyphH;  // the bottom line says what is chosen

}  // namespace

// Adds columns until there are fewer rows than columns: 30 steps fit in 6 by 5, while 31 would
// need a sixth row and so get 7 columns.
OverviewGrid::OverviewGrid(int n) : count(std::max(n, 0)) {
  // Six across holds a pass of the show; a longer one gets more, smaller cells.
  columns = 6;
  while ((count + columns - 1) / columns > columns - 1) ++columns;
  // At least one row, as cell divides by it even for an empty grid.
  rows = std::max((count + columns - 1) / columns, 1);
}

Rect OverviewGrid::cell(int index) const {
  // Integer division leaves a few pixels over, which are split between left and right: 6 columns
  // of 106 start at x 2.
  const int w = machine::kScreenWidth / columns, h = kGridHeight / rows;
  const int left = (machine::kScreenWidth - w * columns) / 2;
  return {left + (index % columns) * w, (index / columns) * h, w, h};
}

Rect OverviewGrid::thumbnail(int index) const {
  const Rect c = cell(index);
  // 16:10 in what the cell leaves beside its label and a margin for the marks.
  int w = c.w - 10, h = w * machine::kScreenHeight / machine::kScreenWidth;
  // The height decides when rows are tight: 30 steps give cells of 106 x 76, where a width of 96
  // would need a height of 60 but only 52 is left, so the picture becomes 83 x 52.
  if (h > c.h - kHostGlyphH - 8) {
    h = c.h - kHostGlyphH - 8;
    w = h * machine::kScreenWidth / machine::kScreenHeight;
  }
  return {c.x + (c.w - w) / 2, c.y + 4, std::max(w, 1), std::max(h, 1)};
}

int OverviewGrid::hit(int x, int y) const {
  for (int i = 0; i < count; ++i)
    if (cell(i).contains(x, y)) return i;
  return -1;
}

machine::Image Thumbnail(const machine::Image& picture, int w, int h) {
  machine::Image out{w, h, std::vector<machine::Rgb>(static_cast<std::size_t>(w * h))};
  if (picture.width == 0 || picture.height == 0) return out;
  for (int y = 0; y < h; ++y) {
    const int sy0 = y * picture.height / h, sy1 = std::max((y + 1) * picture.height / h, sy0 + 1);
    for (int x = 0; x < w; ++x) {
      // At least one source column, as with the rows above, so n is never zero even when the
      // picture is smaller than w x h. From 640 to 83 pixels, the first column averages source
      // columns 0 to 6.
      const int sx0 = x * picture.width / w, sx1 = std::max((x + 1) * picture.width / w, sx0 + 1);
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          const machine::Rgb p = picture.at(sx, sy);
          r += p.r;
          g += p.g;
          b += p.b;
          ++n;
        }
      out.pixels[static_cast<std::size_t>(y * w + x)] = {static_cast<std::uint8_t>(r / n),
                                                         static_cast<std::uint8_t>(g / n),
                                                         static_cast<std::uint8_t>(b / n)};
    }
  }
  return out;
}

// names and selected are used unchecked: there has to be at least one thumbnail, a name for each,
// and selected among them.
void DrawOverview(machine::Image& frame, const std::vector<machine::Image>& thumbnails,
                  const std::vector<std::string>& names, int current, int selected) {
  Fill(frame, {0, 0, frame.width, frame.height}, kHostBlack);
  const OverviewGrid grid(static_cast<int>(thumbnails.size()));
  for (int i = 0; i < grid.count; ++i) {
    const Rect t = grid.thumbnail(i);
    const machine::Image& thumb = thumbnails[static_cast<std::size_t>(i)];
    for (int y = 0; y < std::min(t.h, thumb.height); ++y)
      for (int x = 0; x < std::min(t.w, thumb.width); ++x)
        frame.pixels[static_cast<std::size_t>((t.y + y) * frame.width + t.x + x)] = thumb.at(x, y);
    if (i == current) FrameRect(frame, {t.x - 2, t.y - 2, t.w + 4, t.h + 4}, 2, kHostMark);
    // This ring lies outside the current step's, so both show when they mark the same cell.
    if (i == selected) FrameRect(frame, {t.x - 4, t.y - 4, t.w + 8, t.h + 8}, 2, kHostChoice);
    const Rect c = grid.cell(i);
    const std::string label = std::to_string(i + 1) + " " + names[static_cast<std::size_t>(i)];
    DrawHostText(frame, c.x + 4, t.y + t.h + 3,
                 Clipped(label, static_cast<std::size_t>(std::max((c.w - 4) / kHostGlyphW, 1))),
                 i == selected ? kHostChoice : kHostWhite);
  }
  const std::string line =
      "Step " + std::to_string(selected + 1) + " of " + std::to_string(grid.count) + ": " +
      names[static_cast<std::size_t>(selected)] + "   Enter: go there   Esc, Tab: close";
  DrawHostText(frame, 0, kGridHeight, Clipped(line, machine::kScreenWidth / kHostGlyphW),
               kHostGrey);
}

}  // namespace qz::frontends
