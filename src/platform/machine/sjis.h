// Shift-JIS: the program's own strings are Shift-JIS byte strings. The source writes
// them as UTF-8 and converts them once; the few codes without a Unicode form are
// named constants where they are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// 81h-9Fh and E0h-FCh begin a double-byte character.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// UTF-8 text to Shift-JIS bytes (Windows code page 932 mapping, ASCII kept as ASCII).
// Throws std::invalid_argument for a character that Shift-JIS lacks: a fault in the
// program's own literals, found the first time the table holding it is built.
std::string Sjis(std::string_view utf8);

// Text from the host (a path, UTF-8 as the host's file names are) for the text plane:
// a character that Shift-JIS lacks, a byte that is not UTF-8 and a control character
// each become "?".
std::string HostTextToSjis(std::string_view utf8);

// At most `bytes` bytes of Shift-JIS text: when longer, "..." and as much of its end
// as fits, beginning at a character (never the trail byte of a double-byte one).
std::string CutSjisKeepingEnd(std::string_view sjis, std::size_t bytes);

// Shift-JIS to JIS by the machine's arithmetic rule, without checking the bytes.
constexpr std::uint16_t SjisToJis(unsigned char lead, unsigned char trail) {
  const int l = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
  const int t = trail <= 0x7E ? trail - 0x40 : trail - 0x41;
  const int s = 188 * l + t;
  return static_cast<std::uint16_t>(((0x21 + s / 94) << 8) | (0x21 + s % 94));
}

// JIS to Shift-JIS (the inverse of SjisToJis for rows 21h-7Eh).
constexpr std::uint16_t JisToSjis(std::uint16_t jis) {
  const int row = (jis >> 8) - 0x21;
  const int cell = (jis & 0xFF) - 0x21;
  const int s = row * 94 + cell;
  const int l = s / 188;
  const int t = s % 188;
  const int lead = l < 0x1F ? 0x81 + l : 0xC1 + l;
  const int trail = t < 0x3F ? 0x40 + t : 0x41 + t;
  return static_cast<std::uint16_t>((lead << 8) | trail);
}

// One JIS character (row byte high) as UTF-8, for reading dumps: a user-defined
// character (row 76h) or one without a Unicode form gives U+FFFD.
std::string JisToUtf8(std::uint16_t jis);

// A Shift-JIS string as UTF-8 for the terminal; unconvertible characters give U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

// The character rule: a lead byte and the byte after it are one character; a lead
// byte in the last position is not a character.
std::size_t CharCount(std::string_view sjis);
// The i-th character (1-based) as a string of its own; "" when i is out of range.
std::string CharAt(std::string_view sjis, std::size_t i);

}  // namespace qz
