// Where the 640 x 400 picture lies in the window, and how window points map onto
// graphics pixels and back.
#pragma once

#include <algorithm>
#include <cmath>

#include "frontends/common/host_options.h"
#include "platform/machine/graphics_plane.h"

namespace qz::frontends {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + w && py < y + h;
  }
};

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

// The picture's height for a given width, as a ratio: 10/16 with square pixels,
// 3/4 stretched as on a 4:3 monitor.
struct AspectRatio {
  int across, down;
};
constexpr AspectRatio RatioOf(Aspect aspect) {
  return aspect == Aspect::Standard ? AspectRatio{4, 3} : AspectRatio{16, 10};
}

// The picture at whole factor k: 640k wide, and as tall as the aspect makes it.
constexpr Size PictureAtFactor(int k, Aspect aspect) {
  const AspectRatio r = RatioOf(aspect);
  return {machine::kScreenWidth * k, machine::kScreenWidth * k * r.down / r.across};
}

struct PictureLayout {
  Rect picture;  // in the renderer's output pixels
  // Size of the nearest-neighbour stage: whole multiples of 640 x 400 at least as
  // large as the picture, then scaled down linearly. Empty when the picture is
  // itself a whole multiple and the frame is drawn straight, nearest-neighbour.
  Size stage;
  bool direct() const { return stage.w == 0; }
};

// Crisp: the largest whole factor that fits, centred. Smooth, or a window too small
// for factor 1: the largest picture of the aspect that fits.
inline PictureLayout LayoutPicture(Size output, Aspect aspect, bool smooth) {
  PictureLayout layout;
  if (output.w <= 0 || output.h <= 0) return layout;
  Size size;
  int k = 0;
  while (!smooth) {
    const Size next = PictureAtFactor(k + 1, aspect);
    if (next.w > output.w || next.h > output.h) break;
    ++k;
  }
  if (k >= 1) {
    size = PictureAtFactor(k, aspect);
  } else {
    const AspectRatio r = RatioOf(aspect);
    size.w = output.w;
    size.h = static_cast<int>(std::lround(static_cast<double>(output.w) * r.down / r.across));
    if (size.h > output.h) {
      size.h = output.h;
      size.w = static_cast<int>(std::lround(static_cast<double>(output.h) * r.across / r.down));
    }
    size.w = std::max(size.w, 1);
    size.h = std::max(size.h, 1);
  }
  layout.picture = {(output.w - size.w) / 2, (output.h - size.h) / 2, size.w, size.h};
  const int fx = (size.w + machine::kScreenWidth - 1) / machine::kScreenWidth;
  const int fy = (size.h + machine::kScreenHeight - 1) / machine::kScreenHeight;
  if (size.w != fx * machine::kScreenWidth || size.h != fy * machine::kScreenHeight)
    layout.stage = {fx * machine::kScreenWidth, fy * machine::kScreenHeight};
  return layout;
}

// Graphics rows [top, bottom) in output pixels, in a picture of whole factors.
inline Rect PictureRowsInOutput(const Rect& picture, int top, int bottom) {
  const int factor = picture.h / machine::kScreenHeight;
  return {picture.x, picture.y + top * factor, picture.w, (bottom - top) * factor};
}

struct GraphicsPoint {
  int x = 0, y = 0;
  bool operator==(const GraphicsPoint&) const = default;
};

// An output pixel onto the graphics pixel under it, clamped to the screen: the
// borders map onto the nearest edge.
inline GraphicsPoint ToGraphics(const Rect& picture, double px, double py) {
  if (picture.w <= 0 || picture.h <= 0) return {};
  const auto axis = [](double p, int origin, int extent, int pixels) {
    const double g = std::floor((p - origin) * pixels / extent);
    return static_cast<int>(std::clamp(g, 0.0, static_cast<double>(pixels - 1)));
  };
  return {axis(px, picture.x, picture.w, machine::kScreenWidth),
          axis(py, picture.y, picture.h, machine::kScreenHeight)};
}

// The centre of a graphics pixel in output pixels, so that it maps back onto itself.
inline void FromGraphics(const Rect& picture, GraphicsPoint g, double& px, double& py) {
  px = picture.x + (g.x + 0.5) * picture.w / machine::kScreenWidth;
  py = picture.y + (g.y + 0.5) * picture.h / machine::kScreenHeight;
}

}  // namespace qz::frontends
