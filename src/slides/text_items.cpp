/*
 * Prints the table-driven text screens: DrawItems walks a table in order and picks the print or
 * frame routine by the type each row holds, so later rows land on top of earlier ones.
 */
#include "slides/text_items.h"

#include "chrprc01/chrprc01.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"

namespace qz::program::slides {

std::string Bar(int leadingSpaces, std::string_view utf8Label, int trailingSpaces) {
  // Both counts must be zero or more, since the cast turns a negative one into an enormous length.
  return std::string(static_cast<std::size_t>(leadingSpaces), ' ') + Sjis(utf8Label) +
         std::string(static_cast<std::size_t>(trailingSpaces), ' ');
}

void PrintItem(const TextItem& item) {
  runtime::SetTextColour(item.colour);
  runtime::Locate(item.row, item.column);
  if (item.end == End::Newline) {
    runtime::PrintLine(item.text);
  } else {
    runtime::Print(item.text);
  }
}

void PrintItem(const SharedTextItem& item) {
  // The pointer is followed only now, so it must not be null and its string must still exist.
  PrintItem(TextItem{item.colour, item.row, item.column, *item.text, item.end});
}

void DrawFrame(const FrameItem& frame) {
  chrprc01::DrawTextFrame(frame.top, frame.left, frame.bottom, frame.right);
}

void DrawItems(std::span<const ScreenItem> items) {
  struct Draw {
    void operator()(const TextItem& text) const { PrintItem(text); }
    void operator()(const SharedTextItem& text) const { PrintItem(text); }
    void operator()(const FrameItem& frame) const { DrawFrame(frame); }
  };
  for (const ScreenItem& item : items) std::visit(Draw{}, item);
}

}  // namespace qz::program::slides
