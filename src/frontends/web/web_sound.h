// The beeper through the page's Web Audio (qz_web.js), which places each note on its
// own clock by the note's start on the program's timeline.
#pragma once

#include "frontends/common/host_options.h"
#include "frontends/live/live_sound.h"

namespace qz::frontends {

class WebSound final : public LiveSound {
 public:
  explicit WebSound(const HostOptions& options) : volume_(options.mute ? 0 : options.volume) {}

  void play(const machine::Note& note) override;
  // The page's audio clock is not the program's to read: the program's reckoning holds.
  std::optional<double> untilNextNote() override { return std::nullopt; }

 private:
  int volume_;
};

}  // namespace qz::frontends
