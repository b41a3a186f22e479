// What a real-time front end's presenter view shows, as the front end asks for it: the
// window places, uploads and routes; the view's owner draws. The front end shows the
// frame the audience sees in its place; the owner knows the step, the notes and the clocks.
#pragma once

#include <cstdint>

#include "frontends/common/picture_layout.h"
#include "platform/machine/composite.h"

namespace qz::frontends {

class PresenterContent {
 public:
  virtual ~PresenterContent() = default;

  // Changes whenever the view changes other than by the live picture and the clocks.
  virtual std::uint64_t version() const = 0;
  // When the clocks the view shows next change, in the host's seconds.
  virtual double nextTick(double now) const = 0;
  // The view at width x height but for its live picture, which the front end puts in
  // livePicture() as often as the presentation changes: into 0x00RRGGBB pixels,
  // `stride` bytes a row (a window's texture, drawn in place).
  virtual void draw(std::uint32_t* xrgb, int stride, int width, int height, double now) = 0;
  // Only clocksArea() of the same view, into the rows of that area (`xrgb` its first
  // row): what the clocks' turning over redraws.
  virtual void drawClocks(std::uint32_t* xrgb, int stride, int width, int height, double now) = 0;
  virtual Rect livePicture(int width, int height) const = 0;
  // All of the view above its pictures: the clocks' rows.
  virtual Rect clocksArea(int width, int height) const = 0;
};

}  // namespace qz::frontends
