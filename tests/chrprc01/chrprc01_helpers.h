// Helpers shared by the CHRPRC01 tests: user-defined glyphs put straight into the
// character generator, and reading back what was drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/char_generator.h"
#include "platform/machine/display_ports.h"
#include "platform/machine/graphics_plane.h"
#include "platform/machine/sjis.h"

namespace qz::test {

// The Shift-JIS bytes of a JIS code.
inline std::string SjisOf(std::uint16_t jis) {
  const std::uint16_t sjis = JisToSjis(jis);
  return {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
}

inline void PutUserGlyph(machine::CharGenerator& cg, std::uint16_t code,
                         const machine::Glyph& glyph) {
  for (int line = 0; line < 16; ++line) {
    cg.writeUserByte(code, 0, line, glyph.left[static_cast<std::size_t>(line)]);
    cg.writeUserByte(code, 1, line, glyph.right[static_cast<std::size_t>(line)]);
  }
}

inline machine::Glyph SolidGlyph() {
  machine::Glyph g;
  g.left.fill(0xFF);
  g.right.fill(0xFF);
  return g;
}

// Every pixel of the plane: a picture to compare whole.
inline std::vector<int> Pixels(const machine::GraphicsPlane& plane) {
  return {plane.pixels().begin(), plane.pixels().end()};
}

inline int CountSet(const machine::GraphicsPlane& plane) {
  int n = 0;
  for (auto p : plane.pixels()) n += p != 0;
  return n;
}

// The characters that a run of port accesses asked the generator for: each
// character's code (from A1h and A3h) and how many glyph lines it read.
struct Requested {
  int code;
  int lines;
  bool operator==(const Requested&) const = default;
};

inline std::vector<Requested> RequestedCharacters(const std::vector<machine::PortAccess>& trace) {
  std::vector<Requested> out;
  int low = 0;
  for (const auto& a : trace) {
    if (a.write && a.port == machine::port::kCodeLow) low = a.value;
    if (a.write && a.port == machine::port::kCodeHigh)
      out.push_back({((a.value + 0x20) << 8) | low, 0});
    if (a.write && a.port == machine::port::kLine && !out.empty()) ++out.back().lines;
  }
  return out;
}

}  // namespace qz::test
