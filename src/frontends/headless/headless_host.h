// The headless front end: an emulated clock that moves only through the program's
// waits, no window and no audio device.
#pragma once

#include "platform/runtime/host.h"

namespace qz::platform {

class HeadlessHost final : public Host {
 public:
  double now() const override { return now_; }
  void advance(double until, bool /*wakeOnInput*/) override {
    if (until > now_) now_ = until;
  }

 private:
  double now_ = 0;
};

}  // namespace qz::platform
