/*
 * Latches the code and line bytes written to the ports. Reads and writes of the pattern port then
 * use them to address one glyph byte. The code and line must therefore be set before the access
 * they apply to, in either order.
 */
#include "platform/machine/display_ports.h"

#include "platform/machine/char_generator.h"

namespace qz::machine {

namespace {

constexpr int kVerticalLineFlipFlop = 0;
constexpr int kDotAccessFlipFlop = 5;
constexpr int kLeftHalfFlag = 0x20;

}  // namespace

std::uint16_t DisplayPorts::selectedCode() const {
  // A high byte of 56h selects row 76h. The mask keeps the sum in one byte, so E0h wraps to row
  // 00h.
  return static_cast<std::uint16_t>(((codeHigh_ + 0x20) & 0xFF) << 8 | codeLow_);
}

void DisplayPorts::out(int port, int value) {
  if (trace_ != nullptr) trace_->push_back({true, port, value});
  const int byte = value & 0xFF;
  const int half = (line_ & kLeftHalfFlag) != 0 ? 0 : 1;
  switch (port) {
    case port::kMode: {
      // Value 0Bh is flip-flop 5 with bit 0 set, which turns dot access on; 0Ah turns it off.
      const bool set = (byte & 1) != 0;
      const int flipFlop = (byte >> 1) & 7;
      if (flipFlop == kVerticalLineFlipFlop) verticalLine_ = !set;
      if (flipFlop == kDotAccessFlipFlop) dotAccess_ = set;
      break;
    }
    case port::kCodeLow:
      codeLow_ = byte;
      break;
    case port::kCodeHigh:
      codeHigh_ = byte;
      break;
    case port::kLine:
      line_ = byte;
      break;
    case port::kPattern:
      if (dotAccess_)
        cg_.writeUserByte(selectedCode(), half, line_ & 0x0F, static_cast<std::uint8_t>(byte));
      break;
    default:
      break;
  }
}

int DisplayPorts::in(int port) {
  int value = 0;
  if (port == port::kPattern && dotAccess_) {
    const int half = (line_ & kLeftHalfFlag) != 0 ? 0 : 1;
    value = cg_.patternByte(selectedCode(), half, line_ & 0x0F);
  }
  if (trace_ != nullptr) trace_->push_back({false, port, value});
  return value;
}

}  // namespace qz::machine
