// The overview of a pass over the 640 x 400 frame: a cell per step, each a thumbnail
// with its number and name under it, and a line at the bottom saying what is chosen.
#pragma once

#include <string>
#include <vector>

#include "frontends/common/picture_layout.h"
#include "platform/machine/composite.h"

namespace qz::frontends {

struct OverviewGrid {
  explicit OverviewGrid(int count);
  int count;
  int columns;
  int rows;
  Rect cell(int index) const;
  Rect thumbnail(int index) const;
  // The cell under a graphics pixel, or -1.
  int hit(int x, int y) const;
};

// A picture scaled down to w x h, each pixel the mean of those under it.
machine::Image Thumbnail(const machine::Image& picture, int w, int h);

// The whole frame: a thumbnail and name per step, `current` (0-based, the step on the
// screen) and `selected` marked.
void DrawOverview(machine::Image& frame, const std::vector<machine::Image>& thumbnails,
                  const std::vector<std::string>& names, int current, int selected);

}  // namespace qz::frontends
