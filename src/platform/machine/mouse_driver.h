// The mouse driver on software interrupt 33h: its functions over the pointer state
// that a front end feeds from the host's mouse.
#pragma once

#include <array>
#include <cstdint>

namespace qz::machine {

// The software-interrupt service's register block: AX, BX, CX, DX, BP, SI, DI, FLAGS.
using RegisterBlock = std::array<std::int16_t, 8>;
namespace reg {
inline constexpr int kAx = 0, kBx = 1, kCx = 2, kDx = 3;
}

inline constexpr int kMouseInterrupt = 0x33;
inline constexpr std::int16_t kButtonDown = -1;

class MouseDriver {
 public:
  // A driver that is not installed answers reset with AX 0 and does nothing else.
  explicit MouseDriver(bool installed = true) : installed_(installed) {}

  // Carries out the function in AX: 0 reset (AX -1 when installed), 1 show, 2 hide,
  // 3 buttons and position (AX left, BX right, CX x, DX y), 4 set position (CX x,
  // DX y), 5-8 press and release information, 16 and 17 movement range.
  void call(RegisterBlock& regs);

  // The host's side.
  void hostMove(int x, int y);
  void hostButton(bool left, bool down);
  bool installed() const { return installed_; }
  int x() const { return x_; }
  int y() const { return y_; }
  bool leftDown() const { return left_; }
  bool rightDown() const { return right_; }
  bool pointerShown() const { return shown_; }
  // Counts function 3 calls: a scripted click holds until the program has looked.
  std::uint64_t stateReads() const { return stateReads_; }
  // Presses and releases from the host: a program waiting for input looks again.
  std::uint64_t buttonChanges() const { return buttonChanges_; }
  // A move or a button of the host's since the program last asked for the buttons
  // and position (function 3): its next look may act on it.
  bool hostInputUnread() const { return unread_; }
  // Calls of any function, installed or not.
  std::uint64_t calls() const { return calls_; }
  // Set when the program moved the pointer (function 4), for the window to follow.
  bool takeProgramMove() {
    const bool moved = programMoved_;
    programMoved_ = false;
    return moved;
  }

 private:
  void clampToRange();
  bool installed_;
  int x_ = 320;
  int y_ = 200;
  bool left_ = false;
  bool right_ = false;
  bool shown_ = false;
  bool programMoved_ = false;
  bool unread_ = false;
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 399;
  std::array<int, 2> pressCount_{};
  std::array<int, 2> releaseCount_{};
  std::array<std::array<int, 2>, 2> pressAt_{};    // x, y of the last press per button
  std::array<std::array<int, 2>, 2> releaseAt_{};  // x, y of the last release
  std::uint64_t stateReads_ = 0;
  std::uint64_t calls_ = 0;
  std::uint64_t buttonChanges_ = 0;
};

}  // namespace qz::machine
