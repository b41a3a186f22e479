/*
 * Compares the machine with what it remembered at the last look, and keeps the damaged pixel rows
 * as one band that grows until takeDamage() empties it. changed() is the only writer of the
 * remembered state; the blink phases and the pointer place it stores are what frame() and redraw()
 * draw with. Those two read cells and cursor from the machine they are given, so call them after
 * changed(), with the machine as it was then. nextBlinkChange() also relies on that look.
 */
#include "frontends/common/screen_watch.h"

#include <algorithm>
#include <cmath>

#include "frontends/common/overlay.h"

namespace qz::frontends {

namespace {
constexpr int kCellHeight = 16;
}  // namespace

bool ScreenWatch::textChanged(const machine::TextPlane& text) {
  std::array<std::uint16_t, machine::kTextRows * machine::kTextColumns> codes;
  std::array<std::uint8_t, machine::kTextRows * machine::kTextColumns> attributes;
  std::size_t i = 0;
  for (int row = 1; row <= machine::kTextRows; ++row)
    for (int column = 1; column <= machine::kTextColumns; ++column, ++i) {
      codes[i] = text.code(row, column);
      // Attributes sit two bytes apart: cell 80, the first of row 2, reads offset 160.
      attributes[i] = text.attributeByte(2 * static_cast<int>(i));
    }
  // Equal attributes also mean that blinkingRows_ still holds.
  if (codes == codes_ && attributes == attributes_) return false;
  // A band can only grow, so it is rebuilt from every row, unchanged ones included.
  blinkingRows_ = {};
  for (int row = 0; row < machine::kTextRows; ++row) {
    const std::size_t from = static_cast<std::size_t>(row * machine::kTextColumns);
    const std::size_t to = from + machine::kTextColumns;
    if (!std::equal(codes.begin() + from, codes.begin() + to, codes_.begin() + from) ||
        !std::equal(attributes.begin() + from, attributes.begin() + to, attributes_.begin() + from))
      damage_.add(row * kCellHeight, (row + 1) * kCellHeight);
    if (std::any_of(attributes.begin() + from, attributes.begin() + to, [](std::uint8_t a) {
          return (a & (machine::attr::kShown | machine::attr::kBlink)) ==
                 (machine::attr::kShown | machine::attr::kBlink);
        }))
      blinkingRows_.add(row * kCellHeight, (row + 1) * kCellHeight);
  }
  codes_ = codes;
  attributes_ = attributes;
  anyBlinking_ = !blinkingRows_.empty();
  return true;
}

void ScreenWatch::damageCursorRow(const machine::Cursor& cursor) {
  const int row = std::clamp(cursor.row, 1, machine::kTextRows);
  damage_.add((row - 1) * kCellHeight, row * kCellHeight);
}

void ScreenWatch::damagePointer() {
  if (pointerShown_) damage_.add(pointerY_, pointerY_ + kPointerHeight);
}

bool ScreenWatch::changed(const machine::Machine& m, double t) {
  bool changed = false;
  // What changes the whole picture.
  const auto whole = [this, &changed](auto& seen, const auto& current) {
    // kUnseen makes the first look differ from any version actually in use.
    if (seen == current) return;
    seen = current;
    changed = true;
    damage_ = PixelRows::Whole();
  };
  whole(graphics_, m.graphics.version());
  whole(palette_, m.palette.version());
  whole(cg_, m.cg.version());
  whole(verticalLine_, m.ports.verticalLineMode());
  if (m.text.version() != text_) {
    text_ = m.text.version();
    if (textChanged(m.text)) changed = true;
  }
  const machine::Cursor& cursor = m.text.cursor();
  if (cursor.visible != cursor_.visible || cursor.row != cursor_.row ||
      cursor.column != cursor_.column) {
    // A cursor that appears or moves shows at once, then blinks.
    if (cursor.visible) cursorSince_ = t;
    if (cursor.visible || cursor_.visible) changed = true;
    // The old row must be damaged before cursor_ is overwritten, or the old cursor would stay in a
    // partly redrawn picture.
    if (cursor_.visible) damageCursorRow(cursor_);
    if (cursor.visible) damageCursorRow(cursor);
    cursor_ = cursor;
  }
  // Lit for the first half of each period: with cursorSince_ at 10.0, t = 10.3 is 0.3 into a
  // period of 0.5, so dark.
  const bool cursorLit =
      cursor.visible && std::fmod(t - cursorSince_, kCursorBlinkPeriod) < kCursorBlinkPeriod / 2;
  if (cursorLit != cursorLit_) {
    cursorLit_ = cursorLit;
    changed = true;
    damageCursorRow(cursor);
  }
  // This phase counts from time zero, so all blinking cells turn together. If the last one goes
  // during a dark half, the flag returns to lit and the empty band adds no damage.
  const bool blinkLit = !anyBlinking_ || std::fmod(t, kBlinkPeriod) < kBlinkPeriod / 2;
  if (blinkLit != blinkLit_) {
    blinkLit_ = blinkLit;
    changed = true;
    damage_.add(blinkingRows_.top, blinkingRows_.bottom);
  }
  const bool shown = m.mouse.pointerShown();
  if (shown != pointerShown_ || (shown && (m.mouse.x() != pointerX_ || m.mouse.y() != pointerY_))) {
    changed = true;
    // Called on both sides of the update: first for the rows the pointer leaves, then for those it
    // enters. A hidden pointer adds none.
    damagePointer();
    pointerShown_ = shown;
    if (shown) {
      pointerX_ = m.mouse.x();
      pointerY_ = m.mouse.y();
    }
    damagePointer();
  }
  return changed;
}

double ScreenWatch::nextBlinkChange(double t) const {
  double next = std::numeric_limits<double>::infinity();
  // The edge is strictly after t: from origin 0 with period 1, t = 2.5 gives 3.0, not 2.5 again.
  // With nothing blinking the result stays infinity.
  const auto edge = [t](double origin, double period) {
    const double half = period / 2;
    return origin + (std::floor((t - origin) / half) + 1) * half;
  };
  if (anyBlinking_) next = std::min(next, edge(0, kBlinkPeriod));
  if (cursor_.visible) next = std::min(next, edge(cursorSince_, kCursorBlinkPeriod));
  return next;
}

machine::Image ScreenWatch::frame(const machine::Machine& machine) const {
  machine::Image image = machine::Compose(machine, blinkLit_);
  if (cursorLit_) {
    const machine::Cursor& cursor = machine.text.cursor();
    DrawCursor(image, cursor,
               machine.text.attribute(cursor.row, std::min(cursor.column, machine::kTextColumns)));
  }
  if (pointerShown_) DrawPointer(image, pointerX_, pointerY_);
  return image;
}

// The cursor and the pointer are drawn whole: outside the rows they cover pixels that
// already show them.
void ScreenWatch::redraw(const machine::Machine& machine, machine::Image& image,
                         PixelRows rows) const {
  if (rows.empty()) return;
  // Composing overwrites cursor and pointer within these rows, so both are drawn again afterwards.
  machine::ComposeRows(machine, image, rows.top, rows.bottom, blinkLit_);
  if (cursorLit_) {
    const machine::Cursor& cursor = machine.text.cursor();
    DrawCursor(image, cursor,
               machine.text.attribute(cursor.row, std::min(cursor.column, machine::kTextColumns)));
  }
  if (pointerShown_) DrawPointer(image, pointerX_, pointerY_);
}

}  // namespace qz::frontends
