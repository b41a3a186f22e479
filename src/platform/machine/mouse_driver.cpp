/*
 * Answers driver calls through the register block from pointer state that host events update. Host
 * moves and buttons change the position, button states, counts and unread flag; the program's
 * calls read these and clear some of them. The position is clamped whenever it or the range
 * changes, so the pointer stays in range.
 */
#include "platform/machine/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace qz::machine {

namespace {

enum Function : int {
  kReset = 0,
  kShow = 1,
  kHide = 2,
  kGetState = 3,
  kSetPosition = 4,
  kLeftPress = 5,
  kLeftRelease = 6,
  kRightPress = 7,
  kRightRelease = 8,
  kRangeX = 16,
  kRangeY = 17,
};

constexpr std::int16_t kButtonCount = 2;

std::int16_t Word(int value) { return static_cast<std::int16_t>(value); }
std::int16_t ButtonWord(bool down) { return down ? kButtonDown : std::int16_t{0}; }

}  // namespace

void MouseDriver::clampToRange() {
  x_ = std::clamp(x_, minX_, maxX_);
  y_ = std::clamp(y_, minY_, maxY_);
}

void MouseDriver::call(RegisterBlock& regs) {
  ++calls_;
  const int function = regs[reg::kAx];
  if (!installed_) {
    if (function == kReset) regs[reg::kAx] = 0;
    return;
  }
  // Press and release information: the count since the last such call, and where the
  // last of them happened.
  const auto report = [&](std::array<int, 2>& counts, std::array<std::array<int, 2>, 2>& at,
                          int button) {
    const auto b = static_cast<std::size_t>(button);
    regs[reg::kAx] = ButtonWord(button == 0 ? left_ : right_);
    regs[reg::kBx] = Word(counts[b]);
    regs[reg::kCx] = Word(at[b][0]);
    regs[reg::kDx] = Word(at[b][1]);
    // Only the count is cleared: a second call with no new event reports 0 and the same place.
    counts[b] = 0;
  };
  const auto range = [&](int& low, int& high) {
    low = regs[reg::kCx];
    high = regs[reg::kDx];
    // std::clamp needs low <= high. CX 500 and DX 100 become the range 100 to 500, and a pointer
    // at 50 then moves to 100.
    if (low > high) std::swap(low, high);
    clampToRange();
  };

  switch (function) {
    case kReset:
      // Button states and the last press and release places survive a reset, and the pointer moves
      // only if it lies outside the restored range.
      shown_ = false;
      minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 399;
      clampToRange();
      pressCount_ = {};
      releaseCount_ = {};
      regs[reg::kAx] = -1;
      regs[reg::kBx] = kButtonCount;
      break;
    case kShow:
      shown_ = true;
      break;
    case kHide:
      shown_ = false;
      break;
    case kGetState:
      ++stateReads_;
      unread_ = false;
      regs[reg::kAx] = ButtonWord(left_);
      regs[reg::kBx] = ButtonWord(right_);
      regs[reg::kCx] = Word(x_);
      regs[reg::kDx] = Word(y_);
      break;
    case kSetPosition:
      x_ = regs[reg::kCx];
      y_ = regs[reg::kDx];
      clampToRange();
      programMoved_ = true;
      break;
    case kLeftPress:
      report(pressCount_, pressAt_, 0);
      break;
    case kLeftRelease:
      report(releaseCount_, releaseAt_, 0);
      break;
    case kRightPress:
      report(pressCount_, pressAt_, 1);
      break;
    case kRightRelease:
      report(releaseCount_, releaseAt_, 1);
      break;
    case kRangeX:
      range(minX_, maxX_);
      break;
    case kRangeY:
      range(minY_, maxY_);
      break;
    default:
      break;
  }
}

void MouseDriver::hostMove(int x, int y) {
  const int fromX = x_, fromY = y_;
  x_ = x;
  y_ = y;
  clampToRange();
  // Compared after clamping: with the default range, a move from x 639 to 700 on the same line
  // changes nothing and leaves the flag as it was.
  unread_ = unread_ || x_ != fromX || y_ != fromY;
}

void MouseDriver::hostButton(bool left, bool down) {
  bool& state = left ? left_ : right_;
  // A repeated report of the same state must not count as another press or release.
  if (state == down) return;
  state = down;
  ++buttonChanges_;
  unread_ = true;
  const std::size_t b = left ? 0 : 1;
  auto& count = down ? pressCount_[b] : releaseCount_[b];
  auto& at = down ? pressAt_[b] : releaseAt_[b];
  ++count;
  // This is the current clamped position, so a host move has to arrive before the button event
  // that belongs to it.
  at = {x_, y_};
}

}  // namespace qz::machine
