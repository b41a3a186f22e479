// Reading the text plane as a test writes a screen: each row as text, as colour
// letters and as frame marks, one letter a cell, so that a whole screen can be held
// against what it should show and a difference reads as a picture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/sjis.h"
#include "platform/machine/text_plane.h"

namespace qz::test {

using machine::TextPlane;
namespace attr = machine::attr;

// Row 25 belongs to the pause prompt; the screens own rows 1-24.
inline constexpr int kScreenRows = 24;
using Rows = std::array<std::string_view, kScreenRows>;

// The row as UTF-8 from column 1, trailing blanks dropped. A right half without
// its left half shows as "?".
inline std::string RowText(const TextPlane& text, int row) {
  std::string out;
  for (int column = 1; column <= machine::kTextColumns; ++column) {
    const std::uint16_t code = text.code(row, column);
    if ((code & machine::kRightHalfFlag) != 0) {
      const bool hasLeft = column > 1 && text.code(row, column - 1) == (code & 0x7FFF);
      if (!hasLeft) out += '?';
    } else if (code < 0x100) {
      if (code >= 0x20 && code <= 0x7E) {
        out += static_cast<char>(code);
      } else if (code >= 0xA1 && code <= 0xDF) {
        out += SjisToUtf8(std::string(1, static_cast<char>(code)));
      } else {
        out += '?';
      }
    } else {
      out += JisToUtf8(code);
    }
  }
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

// Colour letters: "." white (also every untouched cell), b g c r m y the other
// colours, upper case the same in reverse video; "?" anything else.
inline char ColourLetter(std::uint8_t value) {
  constexpr std::string_view kLetters = "kbrmgcy.";  // by the G R B bits
  const std::uint8_t a = value & ~(machine::attr::kUnderline | machine::attr::kVerticalLine);
  if ((a & (machine::attr::kShown | machine::attr::kBlink)) != machine::attr::kShown) return '?';
  char letter = kLetters[static_cast<std::size_t>(a >> 5)];
  if ((a & machine::attr::kReverse) != 0)
    letter = letter == '.' ? 'W' : static_cast<char>(letter - 32);
  return letter;
}

inline std::string RowColours(const TextPlane& text, int row) {
  std::string out;
  for (int column = 1; column <= machine::kTextColumns; ++column)
    out += ColourLetter(text.attribute(row, column));
  return out.substr(0, out.find_last_not_of('.') + 1);
}

// Frame marks: "_" underline, "|" vertical line, "L" both.
inline std::string RowMarks(const TextPlane& text, int row) {
  std::string out;
  for (int column = 1; column <= machine::kTextColumns; ++column) {
    const std::uint8_t a = text.attribute(row, column);
    const bool under = (a & machine::attr::kUnderline) != 0;
    const bool side = (a & machine::attr::kVerticalLine) != 0;
    out += under && side ? 'L' : under ? '_' : side ? '|' : ' ';
  }
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

struct Screen {
  Rows text;
  Rows colours;
  Rows marks;
};

inline void ExpectScreen(const TextPlane& actual, const Screen& expected) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto i = static_cast<std::size_t>(row - 1);
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(RowText(actual, row), expected.text[i]);
    EXPECT_EQ(RowColours(actual, row), expected.colours[i]);
    EXPECT_EQ(RowMarks(actual, row), expected.marks[i]);
  }
}

}  // namespace qz::test
