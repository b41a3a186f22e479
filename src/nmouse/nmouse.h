// Module NMOUSE: small routines over the mouse driver on interrupt 33h. Every
// argument is a variable passed by reference; results come back through them.
#pragma once

#include <cstdint>

namespace qz::program::nmouse {

void MouseCall(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx);
void MouseReset(std::int16_t& status);  // 0: no driver
void MouseShow();
void MouseHide();
void MouseGetState(std::int16_t& y, std::int16_t& x, std::int16_t& left, std::int16_t& right);
void MouseSetPos(std::int16_t& y, std::int16_t& x);
// Present in the module, called by nothing in the program.
void MouseSetRange(std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d);
void MouseButtonPress(std::int16_t& button, std::int16_t& y, std::int16_t& x, std::int16_t& p4,
                      std::int16_t& p5);
void MouseButtonRelease(std::int16_t& button, std::int16_t& y, std::int16_t& x, std::int16_t& p4,
                        std::int16_t& p5);

// The pointer visibility flag: 0 hidden, -1 shown by the program.
std::int16_t PointerFlag();

}  // namespace qz::program::nmouse
