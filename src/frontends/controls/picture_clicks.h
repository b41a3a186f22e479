// Clicks on the show's picture: which are the program's (its prompts' hit areas) and
// which the controls take for a move.
#pragma once

#include <optional>
#include <vector>

#include "frontends/common/picture_layout.h"
#include "frontends/sources/navigation.h"
#include "platform/runtime/step.h"

namespace qz::frontends {

enum class PointerButton { Left, Right };

// The program's own hit areas for the prompt that is open, in graphics pixels: "Ready"
// at the pause prompt, "Yes" and "N o" at the quit question; with no prompt open, all
// three (a button held there is read at the next prompt).
std::vector<Rect> ProgramHitAreas(std::optional<runtime::StepKind> prompt);

// A click the host takes for a move: on the picture outside the program's hit areas,
// left forward and right back, and nothing with --locked.
std::optional<Move> PictureClickMove(int x, int y, PointerButton button, bool locked,
                                     std::optional<runtime::StepKind> prompt);

}  // namespace qz::frontends
