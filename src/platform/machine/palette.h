// The 16-entry analog palette of the graphics plane and the colour order.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/version.h"

namespace qz::machine {

// Default: values read &H0RGB. Nec (NECCOLOR present): values read &H0GRB.
enum class ColourOrder { Default, Nec };

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Index 8 is &H777; otherwise bit 0 blue, bit 1 green, bit 2 red, each 15 when set
// (10 when bit 3 is also set).
int DefaultPaletteValue(int index);

class Palette {
 public:
  explicit Palette(ColourOrder order = ColourOrder::Default);

  void set(int index, int value);  // index 0-15, value 0-4095 (callers check ranges)
  void restoreDefault();
  int value(int index) const { return values_[static_cast<std::size_t>(index)]; }
  const std::array<int, 16>& values() const { return values_; }
  ColourOrder order() const { return order_; }
  // The entry's colour on the monitor: a 4-bit intensity n shows as 8-bit n * 17.
  Rgb rgb(int index) const;
  std::uint64_t version() const { return version_; }

 private:
  std::array<int, 16> values_{};
  ColourOrder order_;
  std::uint64_t version_ = FreshVersion();
};

}  // namespace qz::machine
