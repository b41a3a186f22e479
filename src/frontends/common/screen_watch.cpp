#include "frontends/common/screen_watch.h"

#include <algorithm>
#include <cmath>

#include "frontends/common/overlay.h"

namespace qz::platform {

bool ScreenWatch::textChanged(const TextPlane& text) {
  std::array<std::uint16_t, kTextRows * kTextColumns> codes;
  std::array<std::uint8_t, kTextRows * kTextColumns> attributes;
  std::size_t i = 0;
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= kTextColumns; ++column, ++i) {
      codes[i] = text.code(row, column);
      attributes[i] = text.attributeByte(2 * static_cast<int>(i));
    }
  if (codes == codes_ && attributes == attributes_) return false;
  codes_ = codes;
  attributes_ = attributes;
  anyBlinking_ = std::any_of(attributes.begin(), attributes.end(), [](std::uint8_t a) {
    return (a & (attr::kShown | attr::kBlink)) == (attr::kShown | attr::kBlink);
  });
  return true;
}

bool ScreenWatch::changed(const Machine& m, double t) {
  bool changed = false;
  const auto follow = [&changed](auto& seen, const auto& current) {
    if (seen == current) return;
    seen = current;
    changed = true;
  };
  follow(graphics_, m.graphics.version());
  follow(palette_, m.palette.version());
  follow(cg_, m.cg.version());
  follow(verticalLine_, m.ports.verticalLineMode());
  if (m.text.version() != text_) {
    text_ = m.text.version();
    if (textChanged(m.text)) changed = true;
  }
  const Cursor& cursor = m.text.cursor();
  if (cursor.visible != cursor_.visible || cursor.row != cursor_.row ||
      cursor.column != cursor_.column) {
    // A cursor that appears or moves shows at once, then blinks.
    if (cursor.visible) cursorSince_ = t;
    if (cursor.visible || cursor_.visible) changed = true;
    cursor_ = cursor;
  }
  follow(cursorLit_,
         cursor.visible && std::fmod(t - cursorSince_, kCursorBlinkPeriod) < kCursorBlinkPeriod / 2);
  follow(blinkLit_, !anyBlinking_ || std::fmod(t, kBlinkPeriod) < kBlinkPeriod / 2);
  follow(pointerShown_, m.mouse.pointerShown());
  if (m.mouse.pointerShown()) {
    follow(pointerX_, m.mouse.x());
    follow(pointerY_, m.mouse.y());
  }
  return changed;
}

double ScreenWatch::nextBlinkChange(double t) const {
  double next = std::numeric_limits<double>::infinity();
  const auto edge = [t](double origin, double period) {
    const double half = period / 2;
    return origin + (std::floor((t - origin) / half) + 1) * half;
  };
  if (anyBlinking_) next = std::min(next, edge(0, kBlinkPeriod));
  if (cursor_.visible) next = std::min(next, edge(cursorSince_, kCursorBlinkPeriod));
  return next;
}

Image ScreenWatch::frame(const Machine& machine) const {
  Image image = Compose(machine, blinkLit_);
  if (cursorLit_) {
    const Cursor& cursor = machine.text.cursor();
    DrawCursor(image, cursor,
               machine.text.attribute(cursor.row, std::min(cursor.column, kTextColumns)));
  }
  if (pointerShown_) DrawPointer(image, pointerX_, pointerY_);
  return image;
}

}  // namespace qz::platform
