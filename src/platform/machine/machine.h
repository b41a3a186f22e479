// The emulated machine: plain state and rules, no I/O.
#pragma once

#include "platform/machine/beeper.h"
#include "platform/machine/char_generator.h"
#include "platform/machine/display_ports.h"
#include "platform/machine/drawn_texts.h"
#include "platform/machine/graphics_plane.h"
#include "platform/machine/key_buffer.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/palette.h"
#include "platform/machine/text_plane.h"

namespace qz::machine {

struct Machine {
  explicit Machine(ColourOrder order = ColourOrder::Default, bool mouseInstalled = true)
      : palette(order), mouse(mouseInstalled) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // As just switched on again, with the same colour order and mouse.
  void reset() {
    graphics = GraphicsPlane{};
    palette = Palette(palette.order());
    text = TextPlane{};
    cg = CharGenerator{};
    ports.reset();
    keys = KeyBuffer{};
    mouse = MouseDriver(mouse.installed());
    beeper = Beeper{};
    drawnTexts = DrawnTexts{};
  }

  GraphicsPlane graphics;
  Palette palette;
  TextPlane text;
  CharGenerator cg;
  DisplayPorts ports{cg};
  KeyBuffer keys;
  MouseDriver mouse;
  Beeper beeper;
  DrawnTexts drawnTexts;
};

}  // namespace qz::machine
