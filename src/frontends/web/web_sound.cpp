#include "frontends/web/web_sound.h"

#include "frontends/web/web_bridge.h"

namespace qz::platform {

namespace {
constexpr double kFullVolumeLevel = 0.5;  // peak level at volume 100, as the window's
}  // namespace

void WebSound::play(const Note& note) {
  if (volume_ <= 0) return;
  qz_web_note(note.start, note.duration, note.frequency, kFullVolumeLevel * volume_ / 100.0);
}

}  // namespace qz::platform
