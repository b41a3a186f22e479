// The host's own pointer over the show: it stays where the presenter put it, and is
// hidden when it has not moved for a while or is off the show; only then may the host
// put it where the program's pointer is. The program's pointer is drawn in the
// picture as it moves, whatever the host's does.
#pragma once

namespace qz::frontends {

class HostPointer {
 public:
  static constexpr double kIdleSeconds = 2.0;

  void moved(double now, bool overShow) {
    movedAt_ = now;
    over_ = overShow;
  }
  void left() { over_ = false; }

  bool shown(double now) const { return over_ && now - movedAt_ < kIdleSeconds; }
  // The host puts its pointer on the program's only while the presenter is not holding it.
  bool mayFollowProgram(double now) const { return !shown(now); }
  // When shown() next changes by itself, or a huge value.
  double nextChange(double now) const {
    return shown(now) ? movedAt_ + kIdleSeconds : 1e300;
  }

 private:
  double movedAt_ = -1e300;
  bool over_ = false;
};

}  // namespace qz::frontends
