// What a step shows, in words, for the handout and the contact sheet.
#pragma once

#include <string>

#include "platform/machine/composite.h"
#include "platform/runtime/step.h"

namespace qz::platform {

// The slide a step belongs to, from the routines running at it ("Title", "Proposal
// slides", "Between slides", "Quit question"): the routine under Main names it. A
// pause directly under Main over a picture is a slide that names no routine.
std::string SlideName(const StepInfo& info, const Image& picture);

}  // namespace qz::platform
