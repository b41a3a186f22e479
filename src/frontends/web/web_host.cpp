#include "frontends/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frontends/common/beeper_wave.h"
#include "frontends/web/web_bridge.h"
#include "frontends/web/web_input.h"
#include "platform/machine/composite.h"
#include "platform/machine/machine.h"

namespace qz::platform {

namespace {

using namespace web;

constexpr double kFrame = 1.0 / 60.0;
// The longest stretch in which the program may compute without the page running.
constexpr double kLongestBusy = 0.05;

static_assert(sizeof(Rgb) == 3, "the frame goes to the page as packed RGB");

}  // namespace

WebHost::WebHost(Machine& machine, const HostOptions& options)
    : machine_(machine), options_(options), presenter_(machine, options.locked, true) {
  start_ = emscripten_get_now() / 1000.0;
  lastYield_ = 0;
  qz_web_configure(options.aspect == Aspect::Standard, options.smooth, options.locked);
}

double WebHost::now() const { return emscripten_get_now() / 1000.0 - start_; }

void WebHost::advance(double until, bool wakeOnInput) {
  bool input = false;
  for (;;) {
    input = pumpEvents() || input;
    const double t = now();
    buttons_.releaseDue(machine_.mouse, t);
    machine_.mouse.takeProgramMove();  // a page cannot move the host's pointer
    if (screen_.changed(machine_, t) || presenter_.version() != presenterShown_) redraw_ = true;
    const double presentAt = lastPresent_ + kFrame * 0.9;
    if (redraw_ && t >= presentAt) present();
    if (t >= until || (wakeOnInput && input)) {
      // A program that only computes still lets the page run now and then.
      if (t - lastYield_ >= kLongestBusy) sleepFor(0);
      return;
    }
    double wake = std::min({until, t + kFrame, screen_.nextBlinkChange(t), buttons_.nextRelease()});
    if (redraw_) wake = std::min(wake, std::max(presentAt, t));
    sleepFor(wake - t);
  }
}

void WebHost::sleepFor(double seconds) {
  // Whole milliseconds, never shorter than asked: the timeline is the page's clock.
  const double ms = std::ceil(std::max(seconds, 0.0) * 1000.0);
  qz_web_sleep(static_cast<unsigned>(ms));  // a key or a click ends it early
  lastYield_ = now();
}

// The wave is rendered here, at the page's own rate, as the window's and the WAV's.
void WebHost::playNote(const Note& note) {
  if (options_.mute || options_.volume <= 0) return;
  const int rate = qz_web_audio_rate();
  if (rate <= 0) return;  // no sound until the first key or click
  const std::vector<float> samples = BeeperNoteSamples(note, rate, BeeperLevel(options_.volume));
  const std::vector<float> cut = BeeperCutFade(rate);
  qz_web_note(note.start, note.duration, samples.data(), static_cast<int>(samples.size()), rate,
              cut.data(), static_cast<int>(cut.size()));
}

void WebHost::stepBegun(int step) {
  stepToMark_ = step;
  redraw_ = true;
}

// ---- Input -------------------------------------------------------------------------

bool WebHost::pumpEvents() {
  bool input = false;
  PageEvent e;
  while (qz_web_next_event(&e) != 0) {
    switch (e.type) {
      case EventType::Key:
        e.key[kDomKeySize - 1] = '\0';
        handleKey(e.key, e.flags);
        input = true;
        break;
      case EventType::Move:
        if (!presenter_.pointer(e.x, e.y)) machine_.mouse.hostMove(e.x, e.y);
        break;
      case EventType::Button:
        if ((e.button == 0 || e.button == 2) && !presenter_.button(e.x, e.y, e.down != 0)) {
          machine_.mouse.hostMove(e.x, e.y);
          buttons_.change(machine_.mouse, e.button == 0, e.down != 0, now());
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

void WebHost::handleKey(const char* domKey, int flags) {
  // Fullscreen and screenshots are the page's and the browser's.
  PressDomKey(presenter_, domKey, (flags & kFlagAlt) != 0, (flags & kFlagRepeat) != 0,
              (flags & kFlagFullscreen) != 0, now());
}

// ---- Presenting --------------------------------------------------------------------

void WebHost::present() {
  lastPresent_ = now();
  Image image = screen_.frame(machine_);
  presenter_.decorate(image);
  presenterShown_ = presenter_.version();
  qz_web_present(reinterpret_cast<const std::uint8_t*>(image.pixels.data()), kScreenWidth,
                 kScreenHeight, machine_.mouse.pointerShown(), stepToMark_);
  redraw_ = false;
  stepToMark_ = 0;
}

}  // namespace qz::platform
