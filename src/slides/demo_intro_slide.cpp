#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/driver.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "slides/big_text_item.h"
#include "slides/codes.h"
#include "slides/slides.h"

namespace qz::program::slides {
namespace {

using namespace colour;

constexpr int kIntroBackground = 0xA99;  // pale grey-red

// The word is drawn a character at a time, 28 pixels apart: its 32-pixel glyphs
// overlap, and "による" keeps the same pitch after it.
constexpr std::int16_t kWordOrigin = 204;
constexpr std::int16_t kWordPitch = 28;
constexpr std::int16_t kWordY = 164;

const std::string& Word() {
  static const std::string word = Join({kGaijiEBC8, kGaijiEBD4, kGaijiEBD1, kGaijiEBCF, kGaijiEBCF,
                                        kMinusSign, kGaijiEBCF, kGaijiEBD2});
  return word;
}

const BigTextItem& Opening() {
  static const BigTextItem item{72, 164, Sjis("これから、"), 2, 2, kWhite};
  return item;
}

const std::array<BigTextItem, 2>& Rest() {
  // clang-format off
  static const std::array<BigTextItem, 2> items = {{
      // x   y    text                                  xS yS colour
      {456, 164, Sjis("による"),                         2, 2, kWhite},
      {72,  204, Sjis("実際のシステムの紹介をします。"), 2, 2, kWhite},
  }};
  // clang-format on
  return items;
}

void DrawWord() {
  const std::string& word = Word();
  const std::size_t n = CharCount(word);
  for (std::size_t i = 1; i <= n; ++i) {
    const auto x = static_cast<std::int16_t>(kWordOrigin + kWordPitch * static_cast<int>(i));
    Draw({x, kWordY, CharAt(word, i), 2, 2, kRed});
  }
}

}  // namespace

void DemoIntroSlide() {
  const runtime::RoutineScope routine("DemoIntroSlide");
  BeginGraphicsSlide(kIntroBackground);
  Draw(Opening());
  DrawWord();
  DrawItems(Rest());
  driver::PausePrompt();
  runtime::RestoreDefaultPalette();  // the texts stay until the next screen clears
}

}  // namespace qz::program::slides
