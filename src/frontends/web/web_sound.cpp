#include "frontends/web/web_sound.h"

#include <vector>

#include "frontends/common/beeper_wave.h"
#include "frontends/web/web_bridge.h"

namespace qz::frontends {

// The wave is rendered here, at the page's own rate, as the window's and the WAV's.
void WebSound::play(const machine::Note& note) {
  if (volume_ <= 0) return;
  const int rate = qz_web_audio_rate();
  if (rate <= 0) return;  // no sound until the first key or click
  const std::vector<float> samples = BeeperNoteSamples(note, rate, BeeperLevel(volume_));
  const std::vector<float> cut = BeeperCutFade(rate);
  qz_web_note(note.start, note.duration, samples.data(), static_cast<int>(samples.size()), rate,
              cut.data(), static_cast<int>(cut.size()));
}

}  // namespace qz::frontends
