/*
 * Keeps the character cells and attribute bytes of the text screen and moves the cursor as text is
 * written. Printing splits Shift-JIS bytes into one or two cell codes, and each cell goes through
 * put, which wraps to the next row when needed and stores the current colour's attribute with the
 * code. A wrap on the region's last row scrolls the region. Changes to cells or cursor move the
 * version; out-of-range attribute writes are ignored and leave it alone.
 */
#include "platform/machine/text_plane.h"

#include <algorithm>

#include "platform/machine/sjis.h"

namespace qz::machine {

namespace {

constexpr int CellIndex(int row, int column) { return (row - 1) * kTextColumns + (column - 1); }
// Two bytes per column, so cells use the even offsets: row 2, column 3 is 160 + 4 = 164.
constexpr int AttributeOffset(int row, int column) { return 160 * (row - 1) + 2 * (column - 1); }
constexpr bool OnScreen(int row, int column) {
  return row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns;
}

}  // namespace

// Code 7 gives 0x01 + 0x20 + 0x80 + 0x40 = 0xE1, the same value as kClearAttribute.
std::uint8_t AttributeForColourCode(int code) {
  std::uint8_t a = attr::kShown;
  if ((code & 1) != 0) a |= attr::kBlue;
  if ((code & 2) != 0) a |= attr::kGreen;
  if ((code & 4) != 0) a |= attr::kRed;
  if ((code & 8) != 0) a |= attr::kReverse;
  if ((code & 16) != 0) a |= attr::kBlink;
  return a;
}

TextPlane::TextPlane() { clear(); }

void TextPlane::clear() {
  codes_.fill(kBlankCode);
  // Steps by two, so the bytes at odd offsets keep their values.
  for (int offset = 0; offset < kAttributeMemorySize; offset += 2)
    attributes_[static_cast<std::size_t>(offset)] = kClearAttribute;
  cursor_.row = 1;
  cursor_.column = 1;
  ++version_;
}

void TextPlane::setColourCode(int code) { colourCode_ = std::clamp(code, 0, kMaxTextColourCode); }

void TextPlane::setScrollRegion(int top, int bottom) {
  regionTop_ = std::clamp(top, 1, kTextRows);
  // The lower bound is the top already clamped, so the region has at least one row: 10 to 5
  // becomes 10 to 10.
  regionBottom_ = std::clamp(bottom, regionTop_, kTextRows);
  cursor_.row = regionTop_;
  cursor_.column = 1;
  ++version_;
}

void TextPlane::locate(std::optional<int> row, std::optional<int> column,
                       std::optional<bool> visible) {
  if (row) cursor_.row = std::clamp(*row, 1, kTextRows);
  if (column) cursor_.column = std::clamp(*column, 1, kTextColumns);
  if (visible) cursor_.visible = *visible;
  ++version_;
}

void TextPlane::print(std::string_view sjis) {
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (!IsLeadByte(b)) {
      put(b);
      continue;
    }
    if (i + 1 == sjis.size()) break;  // a lead byte at the end is no character
    const std::uint16_t jis = SjisToJis(b, static_cast<unsigned char>(sjis[++i]));
    // With the cursor at column 80 the left half would fit but not the right, so the character
    // wraps early and column 80 keeps its old contents.
    if (cursor_.column + 1 > kTextColumns) newLine();  // both halves stay on one row
    put(jis);
    put(static_cast<std::uint16_t>(jis | kRightHalfFlag));
  }
}

void TextPlane::put(std::uint16_t code) {
  // The wrap is put off until here, so text that exactly fills the region's last row does not
  // scroll it.
  if (cursor_.column > kTextColumns) newLine();
  codes_[static_cast<std::size_t>(CellIndex(cursor_.row, cursor_.column))] = code;
  attributes_[static_cast<std::size_t>(AttributeOffset(cursor_.row, cursor_.column))] =
      AttributeForColourCode(colourCode_);
  ++cursor_.column;
  ++version_;
}

void TextPlane::newLine() {
  cursor_.column = 1;
  // Below the region nothing scrolls: the cursor goes down to row 25 and from then on only returns
  // to column 1.
  if (cursor_.row == regionBottom_)
    scrollRegionUp();
  else if (cursor_.row < kTextRows)
    ++cursor_.row;
  ++version_;
}

void TextPlane::scrollRegionUp() {
  const auto codeRow = [this](int row) { return codes_.begin() + CellIndex(row, 1); };
  const auto attributeRow = [this](int row) {
    return attributes_.begin() + AttributeOffset(row, 1);
  };
  // The end of the last row is the start of the row after it, which for row 25 is the end of the
  // array. A one-row region copies nothing and is only blanked.
  std::copy(codeRow(regionTop_ + 1), codeRow(regionBottom_ + 1), codeRow(regionTop_));
  std::copy(attributeRow(regionTop_ + 1), attributeRow(regionBottom_ + 1),
            attributeRow(regionTop_));
  std::fill(codeRow(regionBottom_), codeRow(regionBottom_ + 1), kBlankCode);
  const std::uint8_t blank = AttributeForColourCode(colourCode_);
  for (int column = 1; column <= kTextColumns; ++column)
    attributes_[static_cast<std::size_t>(AttributeOffset(regionBottom_, column))] = blank;
}

void TextPlane::tabTo(int column) {
  const int target = std::clamp(column, 1, kTextColumns);
  // A cursor waiting at column 81 is beyond even target 80 and also moves to the next row. The
  // blanks below overwrite the cells they pass.
  if (cursor_.column > target) newLine();
  while (cursor_.column < target) put(kBlankCode);
}

std::uint16_t TextPlane::code(int row, int column) const {
  if (!OnScreen(row, column)) return kBlankCode;
  return codes_[static_cast<std::size_t>(CellIndex(row, column))];
}

std::uint8_t TextPlane::attribute(int row, int column) const {
  if (!OnScreen(row, column)) return 0;
  return attributes_[static_cast<std::size_t>(AttributeOffset(row, column))];
}

void TextPlane::setAttribute(int row, int column, std::uint8_t value) {
  if (!OnScreen(row, column)) return;
  attributes_[static_cast<std::size_t>(AttributeOffset(row, column))] = value;
  ++version_;
}

std::uint8_t TextPlane::attributeByte(int offset) const {
  if (offset < 0 || offset >= kAttributeMemorySize) return 0;
  return attributes_[static_cast<std::size_t>(offset)];
}

void TextPlane::setAttributeByte(int offset, std::uint8_t value) {
  if (offset < 0 || offset >= kAttributeMemorySize) return;
  attributes_[static_cast<std::size_t>(offset)] = value;
  ++version_;
}

}  // namespace qz::machine
