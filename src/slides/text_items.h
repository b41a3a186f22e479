// The text-plane screens as tables: one row a print or a frame, in drawing order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qz::program::slides {

// Whether a print ends its line (the cursor then goes to column 1 of the next row).
enum class End : bool { Stay, Newline };

struct TextItem {
  int colour;  // text colour code
  int row;
  int column;
  std::string text;  // Shift-JIS
  End end;
};

// A text that a shared value holds, read when it is printed.
struct SharedTextItem {
  int colour;
  int row;
  int column;
  const std::string* text;  // Shift-JIS
  End end;
};

// A frame of text attributes: inside rows top-bottom, columns left to right - 1.
struct FrameItem {
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};

using ScreenItem = std::variant<TextItem, SharedTextItem, FrameItem>;

// One printed string of the map: a run of spaces, a label, a run of spaces.
std::string Bar(int leadingSpaces, std::string_view utf8Label = {}, int trailingSpaces = 0);

void PrintItem(const TextItem& item);
void PrintItem(const SharedTextItem& item);
void DrawFrame(const FrameItem& frame);
void DrawItems(std::span<const ScreenItem> items);

}  // namespace qz::program::slides
