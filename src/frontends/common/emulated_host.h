// The emulated timeline: a clock that moves only through the program's waits, with no
// window and no audio device. The headless mode runs on it, and so do the export and
// every run that is only computed.
#pragma once

#include "platform/runtime/host.h"

namespace qz::frontends {

class EmulatedHost final : public runtime::Host {
 public:
  double now() const override { return now_; }
  bool emulated() const override { return true; }
  void advance(double until, bool /*wakeOnInput*/) override {
    if (until > now_) now_ = until;
  }

 private:
  double now_ = 0;
};

}  // namespace qz::frontends
