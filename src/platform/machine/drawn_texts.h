// The enlarged texts on the graphics plane as the program drew them: the codes whose
// glyphs it read through the display ports while dot access was on, with where and in
// which colour it drew their dots meanwhile. No picture depends on this: it lets a
// reader of the screen (transcripts, subtitles) have the texts without reading
// pixels back. Kept to what can still be on the plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/machine/graphics_plane.h"

namespace qz::machine {

struct EnlargedText {
  std::vector<std::uint16_t> codes;                // character generator codes, in drawing order
  int left = 0, top = 0, right = -1, bottom = -1;  // the dots drawn, inclusive
  int dotWidth = 0, dotHeight = 0;                 // the box of one dot
  int colour = 0;
  bool operator==(const EnlargedText&) const = default;
};

class DrawnTexts {
 public:
  // More than any screen of the program holds: the oldest go first.
  static constexpr std::size_t kMaxTexts = 64;

  // Fed by the services, after the ports and the plane have done their part.
  void dotAccess(bool on);               // after every write to the mode port
  void codeSelected();                   // a write to the code ports
  void patternRead(std::uint16_t code);  // a read of the pattern port under dot access
  void drawn(int x1, int y1, int x2, int y2, int colour, LineKind kind);
  void clear();  // the plane cleared

  const std::deque<EnlargedText>& texts() const { return texts_; }

 private:
  void finishRun();

  std::deque<EnlargedText> texts_;
  std::optional<EnlargedText> run_;  // while dot access is on
  bool newCode_ = false;
};

}  // namespace qz::machine
