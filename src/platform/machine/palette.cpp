/*
 * Turns palette entries into monitor colours: an entry holds three 4-bit levels in one 12-bit
 * value, and the colour order is applied only when a colour is asked for, never to the stored
 * values.
 */
#include "platform/machine/palette.h"

namespace qz::machine {

int DefaultPaletteValue(int index) {
  if (index == 8) return 0x777;
  const int level = (index & 8) != 0 ? 10 : 15;
  const int blue = (index & 1) != 0 ? level : 0;
  const int green = (index & 2) != 0 ? level : 0;
  const int red = (index & 4) != 0 ? level : 0;
  return red << 8 | green << 4 | blue;
}

Palette::Palette(ColourOrder order) : order_(order) { restoreDefault(); }

void Palette::set(int index, int value) {
  values_[static_cast<std::size_t>(index & 15)] = value & 0xFFF;
  ++version_;
}

void Palette::restoreDefault() {
  for (int i = 0; i < 16; ++i) values_[static_cast<std::size_t>(i)] = DefaultPaletteValue(i);
  ++version_;
}

Rgb Palette::rgb(int index) const {
  const int v = values_[static_cast<std::size_t>(index & 15)];
  // The mask drops the higher levels that the shifts leave in place.
  const auto level = [](int nibble) { return static_cast<std::uint8_t>((nibble & 15) * 17); };
  const int high = v >> 8;
  const int middle = v >> 4;
  // 0xF00 is {0, 255, 0} here and {255, 0, 0} in the default order.
  if (order_ == ColourOrder::Nec) return {level(middle), level(high), level(v)};
  return {level(high), level(middle), level(v)};
}

}  // namespace qz::machine
