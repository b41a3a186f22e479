#include "frontends/web/web_events.h"

#include <algorithm>
#include <cmath>

#include "frontends/web/web_bridge.h"
#include "frontends/web/web_input.h"

namespace qz::frontends {

namespace {
using namespace web;
constexpr double kFrame = 1.0 / 60.0;
// The longest stretch in which the program may compute without the page running.
constexpr double kLongestBusy = 0.05;
}  // namespace

bool WebEvents::pump(InputTargets& to) {
  bool input = false;
  PageEvent e;
  while (qz_web_next_event(&e) != 0) {
    switch (e.type) {
      case EventType::Key:
        e.key[kDomKeySize - 1] = '\0';
        // Fullscreen and screenshots are the page's and the browser's.
        PressDomKey(to.controls, e.key, (e.flags & kFlagAlt) != 0, (e.flags & kFlagRepeat) != 0,
                    (e.flags & kFlagFullscreen) != 0, to.now());
        input = true;
        break;
      case EventType::Move:
        if (!to.controls.pointer(e.x, e.y)) to.mouse.hostMove(e.x, e.y);
        break;
      case EventType::Button:
        if ((e.button == 0 || e.button == 2) && !to.controls.button(e.x, e.y, e.down != 0)) {
          to.mouse.hostMove(e.x, e.y);
          to.buttons.change(to.mouse, e.button == 0, e.down != 0, to.now());
        }
        input = true;
        break;
      case EventType::None:
        break;
    }
    e = PageEvent{};
  }
  return input;
}

bool WebEvents::waitUntil(double wake, bool /*exact*/, InputTargets& to) {
  const double t = to.now();
  sleepFor(std::min(wake, t + kFrame) - t);
  return pump(to);
}

void WebEvents::returning(double now) {
  if (now - lastYield_ >= kLongestBusy) sleepFor(0);
}

void WebEvents::sleepFor(double seconds) {
  // Whole milliseconds, never shorter than asked: the timeline is the page's clock.
  const double ms = std::ceil(std::max(seconds, 0.0) * 1000.0);
  qz_web_sleep(static_cast<unsigned>(ms));  // a key or a click ends it early
  lastYield_ = clock_();
}

}  // namespace qz::frontends
