// What the show's controls draw their overlays with, over the 640 x 400 frame: filled
// and framed panels, and ASCII in the character generator's half-width glyphs.
#pragma once

#include <string_view>

#include "frontends/common/picture_layout.h"
#include "platform/machine/composite.h"

namespace qz::frontends {

inline constexpr int kHostGlyphW = 8, kHostGlyphH = 16;

inline constexpr machine::Rgb kHostBlack{0, 0, 0};
inline constexpr machine::Rgb kHostWhite{255, 255, 255};
inline constexpr machine::Rgb kHostGrey{160, 160, 160};
inline constexpr machine::Rgb kHostPanel{24, 24, 48};
inline constexpr machine::Rgb kHostMark{255, 200, 0};    // the step on the screen, a heading
inline constexpr machine::Rgb kHostChoice{0, 200, 255};  // the step chosen

// The parts of `r` inside the frame, in one colour.
void Fill(machine::Image& frame, Rect r, machine::Rgb colour);
// A border `thickness` pixels wide just inside `r`.
void FrameRect(machine::Image& frame, Rect r, int thickness, machine::Rgb colour);
// A line of text on a panel of its own, right-aligned to the frame's edge at row y.
void Badge(machine::Image& frame, int y, std::string_view text);
// Darker: each channel kept to `keepPercent` of itself.
machine::Rgb Dimmed(machine::Rgb p, int keepPercent);

// ASCII in the character generator's half-width glyphs, 8 x 16, from (x, y); the
// characters past the frame's edge are left out.
void DrawHostText(machine::Image& frame, int x, int y, std::string_view ascii, machine::Rgb colour);

}  // namespace qz::frontends
