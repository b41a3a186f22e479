/*
 * Picks the key table's entries that apply, then sizes a centred panel to fit them and draws the
 * keys and their help in two columns.
 */
#include "frontends/controls/key_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/common/key_table.h"
#include "frontends/controls/host_drawing.h"
#include "frontends/controls/host_text.h"

namespace qz::frontends {

void DrawKeyList(machine::Image& frame, bool page, bool autoplay) {
  std::vector<const KeyEntry*> keys;
  for (const KeyEntry& k : KeyTable())
    if (!page || (!k.windowOnly && (autoplay || k.keys != "P"))) keys.push_back(&k);
  std::size_t width = 0;
  for (const KeyEntry* k : keys) width = std::max(width, k->keys.size());
  // Two more rows for the heading and the gap under it: 20 keys make 22 rows, a panel 368 pixels
  // high.
  const int lines = static_cast<int>(keys.size()) + 2;
  const Rect r{16, (frame.height - lines * kHostGlyphH) / 2 - 8, frame.width - 32,
               lines * kHostGlyphH + 16};
  Fill(frame, r, kHostPanel);
  FrameRect(frame, r, 2, kHostGrey);
  // What the key column and its gap leave: 74 - (width + 2) columns in a 640-pixel frame. The cap
  // of 40 keeps the unsigned subtraction from wrapping below zero there.
  const std::size_t helpColumns =
      static_cast<std::size_t>((r.w - 16) / kHostGlyphW) - std::min<std::size_t>(width + 2, 40);
  int y = r.y + 8;
  DrawHostText(frame, r.x + 8, y, "Keys (any key closes this)", kHostMark);
  y += 2 * kHostGlyphH;
  for (const KeyEntry* k : keys) {
    DrawHostText(frame, r.x + 8, y, k->keys, kHostWhite);
    DrawHostText(frame, r.x + 8 + static_cast<int>(width + 2) * kHostGlyphW, y,
                 Clipped(std::string(k->help), helpColumns), kHostGrey);
    y += kHostGlyphH;
  }
}

}  // namespace qz::frontends
