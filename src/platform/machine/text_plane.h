// The 80 x 25 text plane: a character code and an attribute byte per cell, the
// current text colour, the cursor and the scrolling region.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/machine/version.h"

namespace qz::machine {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
// Attribute memory: one byte per cell at 160 * (row - 1) + 2 * (column - 1).
inline constexpr int kAttributeMemorySize = 160 * kTextRows;
inline constexpr int kMaxTextColourCode = 31;

// Attribute bits of the PC-9801 text attribute byte.
namespace attr {
inline constexpr std::uint8_t kShown = 0x01;
inline constexpr std::uint8_t kBlink = 0x02;
inline constexpr std::uint8_t kReverse = 0x04;
inline constexpr std::uint8_t kUnderline = 0x08;
inline constexpr std::uint8_t kVerticalLine = 0x10;
inline constexpr std::uint8_t kBlue = 0x20;
inline constexpr std::uint8_t kRed = 0x40;
inline constexpr std::uint8_t kGreen = 0x80;
inline constexpr std::uint8_t kColourMask = 0xE0;
}  // namespace attr

// Attribute of a text colour code 0-31 (bits 0-2 colour, +8 reverse, +16 blink).
std::uint8_t AttributeForColourCode(int code);

inline constexpr std::uint8_t kClearAttribute = 0xE1;  // white, shown
inline constexpr std::uint16_t kBlankCode = 0x0020;
// Second cell of a double-byte character: its JIS code + 8000h.
inline constexpr std::uint16_t kRightHalfFlag = 0x8000;

struct Cursor {
  int row = 1;
  int column = 1;  // 81 after printing into column 80: the next character wraps
  bool visible = false;
};

class TextPlane {
 public:
  TextPlane();

  // Every cell blank with attribute E1h, cursor home; colour and region kept.
  void clear();
  // Codes above 31 are the caller's error 5; this takes 0-31.
  void setColourCode(int code);
  int colourCode() const { return colourCode_; }
  // Rows top-bottom become the scrolling region; cursor to row top, column 1.
  void setScrollRegion(int top, int bottom);
  // Omitted parts stay as they are. Rows 1-25, columns 1-80.
  void locate(std::optional<int> row, std::optional<int> column, std::optional<bool> visible);
  const Cursor& cursor() const { return cursor_; }

  // One cell per single-byte character, two per double-byte one (left and right
  // half), each in the current colour's attribute. Past column 80 the next row
  // begins only when the next character comes; a double-byte character that would
  // not fit in column 80 starts the next row. Moving below the region's last row
  // scrolls the region.
  void print(std::string_view sjis);
  // Column 1 of the next row; on the region's last row the region scrolls.
  void newLine();
  // Blanks up to column n; from beyond n, to column n of the next row.
  void tabTo(int column);

  // Cell contents, 1-based: a single-byte character b as 00bbh, a double-byte
  // character as its JIS code in the first cell and code + 8000h in the second.
  std::uint16_t code(int row, int column) const;
  std::uint8_t attribute(int row, int column) const;
  void setAttribute(int row, int column, std::uint8_t value);

  // Raw attribute memory (odd offsets are there but shown nowhere).
  std::uint8_t attributeByte(int offset) const;
  void setAttributeByte(int offset, std::uint8_t value);

  std::uint64_t version() const { return version_; }

 private:
  void put(std::uint16_t code);
  void scrollRegionUp();
  std::array<std::uint16_t, kTextRows * kTextColumns> codes_{};
  std::array<std::uint8_t, kAttributeMemorySize> attributes_{};
  int colourCode_ = 7;
  int regionTop_ = 1;
  int regionBottom_ = kTextRows;
  Cursor cursor_;
  std::uint64_t version_ = FreshVersion();
};

}  // namespace qz::machine
