// What a real-time front end shows: the composed screen with the blinking cells, the
// text cursor and the program's pointer, and when that has changed. The prompts
// rewrite their clock on every poll, mostly with the same digits: a rewritten screen
// is not a changed one.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "platform/machine/composite.h"
#include "platform/machine/machine.h"

namespace qz::frontends {

// A band of the picture's pixel rows, [top, bottom).
struct PixelRows {
  int top = 0, bottom = 0;
  bool empty() const { return top >= bottom; }
  bool all() const { return top <= 0 && bottom >= machine::kScreenHeight; }
  void add(int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, machine::kScreenHeight);
    if (from >= to) return;
    if (empty()) {
      top = from;
      bottom = to;
    } else {
      top = std::min(top, from);
      bottom = std::max(bottom, to);
    }
  }
  static PixelRows Whole() { return {0, machine::kScreenHeight}; }
};

class ScreenWatch {
 public:
  static constexpr double kBlinkPeriod = 1.0;        // blinking cells: lit, then dark, half each
  static constexpr double kCursorBlinkPeriod = 0.5;  // the cursor blinks faster, as terminals do

  // Looks at the machine at time t: whether the picture differs from the last look.
  bool changed(const machine::Machine& machine, double t);
  // When the picture will next change by itself (blinking cells, the cursor).
  double nextBlinkChange(double t) const;
  // The picture as of the last look.
  machine::Image frame(const machine::Machine& machine) const;
  // The rows that differ from the picture as of the last take (all of them at first):
  // redrawing those onto that picture gives the picture as of the last look.
  PixelRows takeDamage() {
    const PixelRows rows = damage_;
    damage_ = {};
    return rows;
  }
  void redraw(const machine::Machine& machine, machine::Image& image, PixelRows rows) const;

 private:
  bool textChanged(const machine::TextPlane& text);
  void damageCursorRow(const machine::Cursor& cursor);
  void damagePointer();

  static constexpr std::uint64_t kUnseen = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t graphics_ = kUnseen, palette_ = kUnseen, cg_ = kUnseen, text_ = kUnseen;
  bool verticalLine_ = false;
  std::array<std::uint16_t, machine::kTextRows * machine::kTextColumns> codes_{};
  std::array<std::uint8_t, machine::kTextRows * machine::kTextColumns> attributes_{};
  bool anyBlinking_ = false;
  PixelRows blinkingRows_;
  PixelRows damage_ = PixelRows::Whole();
  bool blinkLit_ = true;
  machine::Cursor cursor_;
  double cursorSince_ = 0;
  bool cursorLit_ = false;
  bool pointerShown_ = false;
  int pointerX_ = -1, pointerY_ = -1;
};

}  // namespace qz::frontends
