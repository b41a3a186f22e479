/*
 * Decides whether a click on the picture is a move or stays with the program, by testing it
 * against the hit areas of the open prompt.
 */
#include "frontends/controls/picture_clicks.h"

namespace qz::frontends {

std::vector<Rect> ProgramHitAreas(std::optional<runtime::StepKind> prompt) {
  // Row 25 of the text plane, y 384-399; the cells the prompts test for.
  constexpr Rect kReady{0, 384, 40, 16}, kYes{120, 384, 16, 16}, kNo{152, 384, 16, 16};
  if (!prompt) return {kReady, kYes, kNo};
  switch (*prompt) {
    case runtime::StepKind::Pause:
      return {kReady};
    case runtime::StepKind::Quit:
      return {kYes, kNo};
    case runtime::StepKind::Error:
    case runtime::StepKind::Snap:
      return {};
  }
  return {};
}

std::optional<Move> PictureClickMove(int x, int y, PointerButton button, bool locked,
                                     std::optional<runtime::StepKind> prompt) {
  if (locked) return std::nullopt;
  // Checked before the hit areas, so a right click goes back even on top of a prompt.
  if (button == PointerButton::Right) return Move::Back;
  for (const Rect& r : ProgramHitAreas(prompt))
    if (r.contains(x, y)) return std::nullopt;
  // A left click at (125, 390) gets here at the pause prompt, where only kReady counts, but not
  // with no prompt open.
  return Move::Forward;
}

}  // namespace qz::frontends
