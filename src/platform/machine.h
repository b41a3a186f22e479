// The emulated machine: plain state and rules, no I/O.
#pragma once

#include "platform/beeper.h"
#include "platform/char_generator.h"
#include "platform/display_ports.h"
#include "platform/graphics_plane.h"
#include "platform/key_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/text_plane.h"

namespace qz::platform {

// Owns its devices by value; it cannot be copied, so users such as RunExport take it by reference.
struct Machine {
  explicit Machine(ColourOrder order = ColourOrder::Default, bool mouseInstalled = true)
      : palette(order), mouse(mouseInstalled) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  GraphicsPlane graphics;
  Palette palette;
  TextPlane text;
  CharGenerator cg;
  // Built from cg, so cg must stay declared above it: members are constructed in declaration
  // order.
  DisplayPorts ports{cg};
  KeyBuffer keys;
  MouseDriver mouse;
  Beeper beeper;
};

}  // namespace qz::platform
