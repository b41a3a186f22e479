// The character generator's fixed glyphs, generated at build time from the
// Shinonome 16-dot fonts (tools/make_glyph_rom.cpp). In a pattern byte bit 7 is the
// leftmost dot; line 0 is the top.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qz::machine::rom {

inline constexpr int kRowCount = 94;  // JIS rows and cells 21h-7Eh

struct Tables {
  // Full-width JIS X 0208: index (row - 21h) * 94 + (cell - 21h); 16 bytes of the left
  // half, then 16 of the right half. Codes the fonts lack are all zero.
  std::uint8_t fullWidth[kRowCount * kRowCount][32];
  // The half-width rows 29h-2Bh: index (row - 29h) * 256 + cell; 16 bytes, left half.
  // 2920h-297Eh and 2AA1h-2ADFh are JIS X 0201; 2A77h is the machine's half-width bi.
  std::uint8_t halfWidth[3 * 256][16];
};

// The tables, unpacked from the embedded data at the first call.
const Tables& Glyphs();

// The embedded form: a bit for each code that has a glyph, then the left halves of those
// glyphs, then their right halves (bytes of one half line up, which compresses best in
// the page's transfer), then the half-width glyphs. All-zero glyphs take no bytes.
std::vector<std::uint8_t> Pack(const Tables& tables);
// Into tables that are all zero; false when the data does not fit them.
bool Unpack(std::span<const std::uint8_t> packed, Tables& tables);

}  // namespace qz::machine::rom
