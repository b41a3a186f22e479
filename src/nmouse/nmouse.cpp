/*
 * The routines load a function number and its arguments, go through MouseCall to the mouse
 * interrupt, and take results from the registers that come back. The register blocks and the
 * pointer flag are shared storage, so one call's register results last only until the next.
 * MouseShow and MouseHide use the flag to skip calls that would change nothing.
 */
#include "nmouse/nmouse.h"

#include "driver/program_storage.h"

#include "platform/machine/mouse_driver.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/services.h"

namespace qz::program::nmouse {
namespace {

// The register blocks are module-wide and shared by all calls; BP, SI, DI and FLAGS
// are never written, so the driver always sees 0 there.
machine::RegisterBlock& inRegs = program::storage.nmouse.inRegs;
machine::RegisterBlock& outRegs = program::storage.nmouse.outRegs;
std::int16_t& pointerFlag = program::storage.nmouse.pointerFlag;

enum Function : std::int16_t {
  kReset = 0,
  kShow = 1,
  kHide = 2,
  kGetState = 3,
  kSetPosition = 4,
  kPressInfoLeft = 5,
  kReleaseInfoLeft = 6,
  kPressInfoRight = 7,
  kReleaseInfoRight = 8,
  kRangeX = 16,
  kRangeY = 17,
};

// Button 0 picks the left function and 1 the right: a press query for button 1 sends 7 in AX. Any
// other value raises before the driver is reached. The button variable doubles as BX and is
// overwritten by the result, so set it again before another query.
void ButtonInfo(std::int16_t leftFunction, std::int16_t rightFunction, std::int16_t& button,
                std::int16_t& y, std::int16_t& x) {
  if (button != 0 && button != 1) runtime::Raise(runtime::Err::IllegalFunctionCall, "NMOUSE");
  std::int16_t ax = button == 0 ? leftFunction : rightFunction;
  MouseCall(ax, button, x, y);
}

}  // namespace

void MouseCall(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx) {
  using namespace machine::reg;
  inRegs[kAx] = ax;
  inRegs[kBx] = bx;
  inRegs[kCx] = cx;
  inRegs[kDx] = dx;
  int number = machine::kMouseInterrupt;
  runtime::SoftwareInterrupt(number, inRegs, outRegs);
  ax = outRegs[kAx];
  bx = outRegs[kBx];
  cx = outRegs[kCx];
  dx = outRegs[kDx];
}

void MouseReset(std::int16_t& status) {
  std::int16_t ax = kReset, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
  status = ax;
}

void MouseShow() {
  // Mouse drivers on this interrupt count hides against shows, so the flag lets only a real change
  // through.
  if (pointerFlag == -1) return;
  std::int16_t ax = kShow, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
  pointerFlag = -1;
}

void MouseHide() {
  if (pointerFlag == 0) return;
  std::int16_t ax = kHide, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
  pointerFlag = 0;
}

void MouseGetState(std::int16_t& y, std::int16_t& x, std::int16_t& left, std::int16_t& right) {
  std::int16_t ax = kGetState;
  MouseCall(ax, right, x, y);
  left = ax;
}

void MouseSetPos(std::int16_t& y, std::int16_t& x) {
  std::int16_t ax = kSetPosition, bx = 0;
  MouseCall(ax, bx, x, y);
}

void MouseSetRange(std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d) {
  std::int16_t ax = kRangeX, bx = 0;
  MouseCall(ax, bx, b, d);
  // AX and BX hold the first call's results by now and are loaded again; b and d bound X, a and c
  // bound Y.
  ax = kRangeY;
  bx = 0;
  MouseCall(ax, bx, a, c);
}

void MouseButtonPress(std::int16_t& button, std::int16_t& y, std::int16_t& x, std::int16_t& /*p4*/,
                      std::int16_t& /*p5*/) {
  ButtonInfo(kPressInfoLeft, kPressInfoRight, button, y, x);
}

void MouseButtonRelease(std::int16_t& button, std::int16_t& y, std::int16_t& x,
                        std::int16_t& /*p4*/, std::int16_t& /*p5*/) {
  ButtonInfo(kReleaseInfoLeft, kReleaseInfoRight, button, y, x);
}

std::int16_t PointerFlag() { return pointerFlag; }

}  // namespace qz::program::nmouse
