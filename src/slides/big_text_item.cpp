/*
 * Draws a slide's item table row by row through chrprc01, stopping at the pause prompt where a row
 * asks for it.
 */
#include "slides/big_text_item.h"

#include "chrprc01/chrprc01.h"
#include "driver/driver.h"
#include "platform/runtime/services.h"

namespace qz::program::slides {

void Draw(const BigTextItem& item) {
  chrprc01::DrawBigText(item.x, item.y, item.text, item.xScale, item.yScale, item.colour,
                        item.slant);
}

void DrawItems(std::span<const BigTextItem> items) {
  for (const BigTextItem& item : items) {
    Draw(item);
    if (item.then == Then::Pause) driver::PausePrompt();
  }
}

std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

void BeginGraphicsSlide(int background) {
  runtime::ClearScreen();
  // The cleared plane holds index 0 everywhere, so redefining that one entry colours the whole
  // background.
  runtime::SetPalette(0, background);
}

void EndGraphicsSlide() {
  // Clearing comes first, so the slide's items are gone before their colours change.
  runtime::ClearScreen();
  runtime::RestoreDefaultPalette();
}

}  // namespace qz::program::slides
