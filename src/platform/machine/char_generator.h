// The kanji character generator: glyphs by JIS code, with the user-defined row 76h
// writable, reached by the program only through the display ports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/version.h"

namespace qz::machine {

inline constexpr int kUserDefinedRow = 0x76;

struct Glyph {
  std::array<std::uint8_t, 16> left{};
  std::array<std::uint8_t, 16> right{};
  bool operator==(const Glyph&) const = default;
};

// Codes 2900h-2BFFh are the half-width rows: one 8 x 16 left half.
constexpr bool IsHalfWidthCode(std::uint16_t code) { return code >= 0x2900 && code <= 0x2BFF; }

class CharGenerator {
 public:
  CharGenerator();

  Glyph glyph(std::uint16_t code) const;
  // One pattern byte: half 0 = left, 1 = right; line 0-15.
  std::uint8_t patternByte(std::uint16_t code, int half, int line) const;
  // Stores a byte of a user-defined glyph; a code outside row 76h changes nothing.
  void writeUserByte(std::uint16_t code, int half, int line, std::uint8_t value);
  std::uint64_t version() const { return version_; }

 private:
  std::array<Glyph, 256> userRow_{};  // by cell byte
  std::uint64_t version_ = FreshVersion();
};

}  // namespace qz::machine
