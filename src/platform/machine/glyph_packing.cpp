/*
 * Turns the glyph tables into a compact byte string and back. A presence bitmap comes first,
 * full-width codes before half-width ones, and the glyph bytes follow in the same ascending order.
 * That order is the only link between a bit and its bytes, so packing and unpacking must walk the
 * indexes alike.
 */
#include <algorithm>
#include <cstddef>

#include "platform/machine/glyph_rom.h"

namespace qz::machine::rom {
namespace {

constexpr std::size_t kFull = kRowCount * kRowCount;
constexpr std::size_t kHalf = 3 * 256;
constexpr std::size_t kLines = 16;

bool Blank(const std::uint8_t* bytes, std::size_t n) {
  return std::all_of(bytes, bytes + n, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::vector<std::uint8_t> Pack(const Tables& tables) {
  std::vector<std::uint8_t> present((kFull + kHalf + 7) / 8);
  std::vector<std::size_t> full, half;
  for (std::size_t i = 0; i < kFull; ++i) {
    if (Blank(tables.fullWidth[i], 2 * kLines)) continue;
    present[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
    full.push_back(i);
  }
  for (std::size_t i = 0; i < kHalf; ++i) {
    if (Blank(tables.halfWidth[i], kLines)) continue;
    // Half-width bits continue straight after the 94 * 94 = 8836 full-width ones, so half-width
    // index 0 is bit 4 of byte 1104.
    present[(kFull + i) / 8] |= static_cast<std::uint8_t>(1 << ((kFull + i) % 8));
    half.push_back(i);
  }
  std::vector<std::uint8_t> out = present;
  for (const std::size_t i : full)
    out.insert(out.end(), tables.fullWidth[i], tables.fullWidth[i] + kLines);
  for (const std::size_t i : full)
    out.insert(out.end(), tables.fullWidth[i] + kLines, tables.fullWidth[i] + 2 * kLines);
  for (const std::size_t i : half)
    out.insert(out.end(), tables.halfWidth[i], tables.halfWidth[i] + kLines);
  return out;
}

bool Unpack(std::span<const std::uint8_t> packed, Tables& tables) {
  const std::size_t bits = (kFull + kHalf + 7) / 8;
  if (packed.size() < bits) return false;
  const auto has = [&packed](std::size_t i) { return (packed[i / 8] >> (i % 8) & 1) != 0; };
  std::size_t full = 0, half = 0;
  for (std::size_t i = 0; i < kFull; ++i) full += has(i) ? 1 : 0;
  for (std::size_t i = 0; i < kHalf; ++i) half += has(kFull + i) ? 1 : 0;
  // The bitmap alone fixes the exact length: 2 full-width glyphs and 1 half-width one need 1201 +
  // 5 * 16 = 1281 bytes. Checking this before any copy keeps the pointers below inside the data
  // and leaves the tables untouched on failure.
  if (packed.size() != bits + (2 * full + half) * kLines) return false;
  const std::uint8_t* left = packed.data() + bits;
  const std::uint8_t* right = left + full * kLines;
  const std::uint8_t* narrow = right + full * kLines;
  for (std::size_t i = 0; i < kFull; ++i) {
    if (!has(i)) continue;
    std::copy(left, left + kLines, tables.fullWidth[i]);
    std::copy(right, right + kLines, tables.fullWidth[i] + kLines);
    left += kLines;
    right += kLines;
  }
  for (std::size_t i = 0; i < kHalf; ++i) {
    if (!has(kFull + i)) continue;
    std::copy(narrow, narrow + kLines, tables.halfWidth[i]);
    narrow += kLines;
  }
  return true;
}

}  // namespace qz::machine::rom
