// What a real-time front end shows: the composed screen with the blinking cells, the
// text cursor and the program's pointer, and when that has changed. The prompts
// rewrite their clock on every poll, mostly with the same digits: a rewritten screen
// is not a changed one.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "platform/machine/composite.h"
#include "platform/machine/machine.h"

namespace qz::platform {

class ScreenWatch {
 public:
  static constexpr double kBlinkPeriod = 1.0;        // blinking cells: lit, then dark, half each
  static constexpr double kCursorBlinkPeriod = 0.5;  // the cursor blinks faster, as terminals do

  // Looks at the machine at time t: whether the picture differs from the last look.
  bool changed(const Machine& machine, double t);
  // When the picture will next change by itself (blinking cells, the cursor).
  double nextBlinkChange(double t) const;
  // The picture as of the last look.
  Image frame(const Machine& machine) const;

 private:
  bool textChanged(const TextPlane& text);

  static constexpr std::uint64_t kUnseen = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t graphics_ = kUnseen, palette_ = kUnseen, cg_ = kUnseen, text_ = kUnseen;
  bool verticalLine_ = false;
  std::array<std::uint16_t, kTextRows * kTextColumns> codes_{};
  std::array<std::uint8_t, kTextRows * kTextColumns> attributes_{};
  bool anyBlinking_ = false;
  bool blinkLit_ = true;
  Cursor cursor_;
  double cursorSince_ = 0;
  bool cursorLit_ = false;
  bool pointerShown_ = false;
  int pointerX_ = -1, pointerY_ = -1;
};

}  // namespace qz::platform
