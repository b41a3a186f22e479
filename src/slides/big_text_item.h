// A graphics slide's script as data: one row per enlarged-text item, walked in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qz::program::slides {

// Graphics colour indexes, named by their colour in the default palette.
namespace colour {
inline constexpr std::int16_t kBackground = 0;
inline constexpr std::int16_t kBlue = 1;
inline constexpr std::int16_t kGreen = 2;
inline constexpr std::int16_t kCyan = 3;
inline constexpr std::int16_t kRed = 4;
inline constexpr std::int16_t kMagenta = 5;
inline constexpr std::int16_t kYellow = 6;
inline constexpr std::int16_t kWhite = 7;
inline constexpr std::int16_t kGrey = 8;  // the slides that use it set it to black first
inline constexpr std::int16_t kDarkBlue = 9;
inline constexpr std::int16_t kDarkGreen = 10;
inline constexpr std::int16_t kDarkRed = 12;
inline constexpr std::int16_t kDarkYellow = 14;
}  // namespace colour

// What follows an item: the next item at once, or the pause prompt first.
enum class Then { Go, Pause };

struct BigTextItem {
  std::int16_t x;
  std::int16_t y;
  std::string text;  // Shift-JIS
  std::int16_t xScale;
  std::int16_t yScale;
  std::int16_t colour;
  std::int16_t slant = 0;
  Then then = Then::Go;
};

void Draw(const BigTextItem& item);
// Draws the items in order, calling the pause prompt after each item marked Pause.
void DrawItems(std::span<const BigTextItem> items);

// Shift-JIS pieces joined into one text: converted literals and the named codes.
std::string Join(std::initializer_list<std::string_view> pieces);

// The opening and closing of a graphics slide: both planes cleared and the background
// set; both planes cleared and the default palette back.
void BeginGraphicsSlide(int background);
void EndGraphicsSlide();

}  // namespace qz::program::slides
