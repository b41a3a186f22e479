// The list of keys that F1 shows over the picture, from the key table.
#pragma once

#include "platform/machine/composite.h"

namespace qz::frontends {

// `page`: the browser's, which leaves out the window's own keys, and P without
// `autoplay`.
void DrawKeyList(machine::Image& frame, bool page, bool autoplay);

}  // namespace qz::frontends
