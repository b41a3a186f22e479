/*
 * Turns what stands on the machine's screen into UTF-8 texts with their pixel boxes, in reading
 * order. TextsOnScreen takes the enlarged texts from the machine's record of drawn texts, then
 * splits each text row into phrases through PhrasesOfRow. Both sources pass their character codes
 * through ReaderText, which tries a table of special characters before falling back on CellText. A
 * final pass groups the boxes into lines and orders each line from the left. Nothing is kept
 * between calls.
 */
#include "frontends/common/screen_texts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/machine/char_generator.h"
#include "platform/machine/sjis.h"

namespace qz::frontends {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kPromptRow = 25;
constexpr int kClockColumn = 76;

// Has no four-byte form, so `c` must lie below 0x10000; the half-width katakana passed here end at
// U+FF9F. U+FF71 becomes EF BD B1.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads two bytes unchecked, so the argument must be one whole double-byte character.
constexpr std::uint16_t Jis(std::string_view sjis) {
  return SjisToJis(static_cast<unsigned char>(sjis[0]), static_cast<unsigned char>(sjis[1]));
}

// What the program's user-defined characters (MNT.DAT) and its few codes without a
// Unicode form show.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 11> kShown{{
    {Jis("\xEB\xA0"), "QZ"},  // the emblem
    {Jis("\xEB\xAF"), "み"},  // the group's name
    {Jis("\xEB\xB0"), "な"},
    {Jis("\xEB\xB1"), "と"},
    {Jis("\xEB\xC8"), "Ｑ"},  // the model name
    {Jis("\xEB\xCF"), "３"},
    {Jis("\xEB\xD1"), "Ｋ"},
    {Jis("\xEB\xD2"), "１"},
    {Jis("\xEB\xD4"), "Ｚ"},
    {Jis("\x81\x7C"), "\u2212"},
    {0x2A77, "ﾋﾞ"},  // the machine's half-width bi
}};

bool IsBlank(const std::string& c) { return c == " " || c == "\u3000"; }

}  // namespace

std::string CellText(std::uint16_t code) {
  std::string out;
  if (code > 0xFF) {
    out += JisToUtf8(code);
  } else if (code >= 0x20 && code <= 0x7E) {
    out += static_cast<char>(code);
  } else if (code >= 0xA1 && code <= 0xDF) {
    // The two ranges run in the same order, so an offset is enough: 0xB1 is 0x10 past 0xA1 and
    // gives U+FF71.
    AppendUtf8(out, U'\uFF61' + (code - 0xA1));  // half-width katakana
  } else {
    out += kReplacement;
  }
  return out;
}

std::string ReaderText(std::uint16_t code) {
  // The table goes first because CellText would otherwise decide these codes too.
  for (const auto& [c, shown] : kShown)
    if (c == code) return std::string(shown);
  return CellText(code);
}

// Splits a row wherever two or more blanks stand between characters; a single blank stays inside
// its phrase. "A B  C" gives "A B" in columns 1 to 3 and "C" in column 6. Blanks at either end of
// the row are dropped.
std::vector<Phrase> PhrasesOfRow(std::span<const std::uint16_t> codes) {
  std::vector<Phrase> phrases;
  std::string pendingBlanks;
  int blanks = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The left half already gave the whole character; a full-width blank therefore counts as one
    // blank, not two.
    if (codes[i] & machine::kRightHalfFlag) continue;
    const std::string c = ReaderText(codes[i]);
    if (IsBlank(c)) {
      ++blanks;
      pendingBlanks += c;
      continue;
    }
    if (phrases.empty() || blanks >= 2) {
      phrases.push_back({static_cast<int>(i) + 1, c});
    } else {
      phrases.back().text += pendingBlanks + c;
    }
    const bool wide = i + 1 < codes.size() && (codes[i + 1] & machine::kRightHalfFlag) != 0;
    // Columns count from 1, so a wide character at index 4 fills columns 5 and 6.
    phrases.back().lastColumn = static_cast<int>(i) + (wide ? 2 : 1);
    blanks = 0;
    pendingBlanks.clear();
  }
  return phrases;
}

std::vector<ScreenText> TextsOnScreen(const machine::Machine& machine) {
  std::vector<ScreenText> texts;
  const machine::EnlargedText* last = nullptr;
  for (const machine::EnlargedText& drawn : machine.drawnTexts.texts()) {
    std::string text;
    for (const std::uint16_t code : drawn.codes) text += ReaderText(code);
    // A text continues the one drawn just before it if colour and scale match, their heights
    // overlap and it starts no further left, with a gap of at most about one cell. At dotWidth 2
    // and a right edge of 99, it may start as far as 115.
    const bool joins = last != nullptr && !texts.empty() && last->colour == drawn.colour &&
                       last->dotWidth == drawn.dotWidth && last->dotHeight == drawn.dotHeight &&
                       drawn.left >= last->left &&
                       drawn.left <= last->right + kCellWidth * drawn.dotWidth &&
                       drawn.top <= last->bottom && drawn.bottom >= last->top;
    if (joins) {
      ScreenText& t = texts.back();
      // `left` needs no update, since a joining text never starts left of its predecessor.
      t.text += text;
      t.right = std::max(t.right, drawn.right);
      t.top = std::min(t.top, drawn.top);
      t.bottom = std::max(t.bottom, drawn.bottom);
    } else {
      texts.push_back(
          {std::move(text), true, false, drawn.left, drawn.top, drawn.right, drawn.bottom});
    }
    last = &drawn;
  }
  for (int row = 1; row <= machine::kTextRows; ++row) {
    std::array<std::uint16_t, machine::kTextColumns> codes{};
    for (int column = 1; column <= machine::kTextColumns; ++column)
      codes[static_cast<std::size_t>(column - 1)] = machine.text.code(row, column);
    for (Phrase& p : PhrasesOfRow(codes)) {
      // Must be worked out before p.text is moved away below.
      const bool prompt =
          row == kPromptRow && ((p.column == 1 && p.text == "Ready") || p.column >= kClockColumn);
      const int top = (row - 1) * kCellHeight;
      const int left = (p.column - 1) * kCellWidth;
      // Edges are inclusive: columns 3 to 5 cover pixels 16 to 39.
      texts.push_back({std::move(p.text), false, prompt, left, top, p.lastColumn * kCellWidth - 1,
                       top + kCellHeight - 1});
    }
  }

  // Lines from the top; in a line, from the left.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const ScreenText& a, const ScreenText& b) { return a.top < b.top; });
  std::vector<ScreenText> ordered;
  ordered.reserve(texts.size());
  for (std::size_t begin = 0; begin < texts.size();) {
    // The line's depth is fixed by its topmost text and does not grow with the others. An enlarged
    // text from 0 to 47 takes in rows starting at 16 and 32, while one at 48 opens the next line.
    const int lineBottom = texts[begin].bottom;
    std::size_t end = begin + 1;
    while (end < texts.size() && texts[end].top <= lineBottom) ++end;
    std::stable_sort(texts.begin() + static_cast<std::ptrdiff_t>(begin),
                     texts.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const ScreenText& a, const ScreenText& b) { return a.left < b.left; });
    for (std::size_t i = begin; i < end; ++i) ordered.push_back(std::move(texts[i]));
    begin = end;
  }
  return ordered;
}

}  // namespace qz::frontends
