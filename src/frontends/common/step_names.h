// What a step shows, in a word or two: the one name of a step in the overview, the
// presenter's view, the export, the contact sheet and the handout's bookmarks.
#pragma once

#include <span>
#include <string>

#include "frontends/common/screen_texts.h"
#include "platform/machine/composite.h"
#include "platform/runtime/step.h"

namespace qz::frontends {

// Short enough for the overview's label beside a two-digit step number.
inline constexpr std::size_t kLongestStepName = 9;

// The slide a step belongs to ("Title", "Problems", "Blank", "Quit?"): the routine
// under Main names it, and a slide of several headings by the heading on the screen
// (`texts`, in reading order). A pause directly under Main over a picture is a slide
// that names no routine.
std::string SlideName(const runtime::StepInfo& info, const machine::Image& picture,
                      std::span<const ScreenText> texts = {});

}  // namespace qz::frontends
