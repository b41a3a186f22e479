// The texts a screen shows, as the program drew them: the phrases of the text plane
// and the enlarged texts of the graphics plane, in reading order, as UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/machine.h"

namespace qz::frontends {

// A text-plane cell as the dumps show it: a character once, from the cell where it
// begins; U+FFFD for what has no Unicode form.
std::string CellText(std::uint16_t code);

// A character generator code for a reader: the user-defined characters as what they
// show (the emblem as QZ, the group's name as みなと, the model name's letters and
// figures full-width), the machine's half-width bi as ﾋﾞ, the double-byte minus as
// U+2212; anything else as CellText.
std::string ReaderText(std::uint16_t code);

struct Phrase {
  int column = 0;  // where it begins, 1-80
  std::string text;
  int lastColumn = 0;  // where it ends
};

// A row's phrases: runs of characters apart from the next by two or more blank
// characters. A lone full-width blank is letter spacing ("宿　案内", the spaced-out
// titles), so it counts as one blank like a half-width one. `codes` is the row's 80
// cells.
std::vector<Phrase> PhrasesOfRow(std::span<const std::uint16_t> codes);

struct ScreenText {
  std::string text;
  bool enlarged = false;  // drawn into the graphics plane
  // The pause prompt's own "Ready" and clock on row 25, not the slide's.
  bool prompt = false;
  int left = 0, top = 0, right = 0, bottom = 0;  // on the 640 x 400 screen, inclusive
};

// Reading order: lines from the top, a line being the texts whose heights overlap the
// first one's; left to right in a line. An enlarged word drawn a character at a time
// (the same colour and size, each touching the last) is one text.
std::vector<ScreenText> TextsOnScreen(const machine::Machine& machine);

}  // namespace qz::frontends
