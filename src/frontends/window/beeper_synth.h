// The beeper as the audio device plays it: notes from the program's timeline placed on
// the device's sample clock, each sounding as the one beeper wave.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "frontends/common/beeper_wave.h"
#include "platform/machine/beeper.h"

namespace qz::frontends {

class BeeperSynth {
 public:
  // lead: how far ahead of the device's rendering a new sequence of notes begins,
  // at least what the device renders ahead of what it plays (one buffer), so that
  // the notes after it still lie ahead when the program queues them.
  BeeperSynth(int sampleRate, int volume, std::int64_t lead = 0)
      : rate_(sampleRate), lead_(lead), voices_(sampleRate, BeeperLevel(volume)) {}

  // Each note is placed by the one queued before it: a tone that continues it (starts
  // where it ends on the program's timeline) starts where it ends on the device,
  // however late the program came to queue it; one that came later still keeps its
  // distance from it, though never so little that it would cut a note the program had
  // let end. A note that would start in the past, or well ahead of the device after a
  // silence, ties the clocks again. Only a note that the program started over the
  // previous one (a beep over a tone) cuts it.
  void play(const machine::Note& note) {
    if (note.duration <= 0) return;
    const std::int64_t length = std::max<std::int64_t>(1, toSamples(note.duration));
    std::int64_t start = position_ + lead_;
    if (last_ && std::abs(note.start - last_->endTime) * rate_ < 0.5) {
      // Queued too late for that, it starts at once, whole: the rest follows it.
      start = std::max(last_->endSample, position_);
    } else if (last_) {
      const std::int64_t own = last_->sample + toSamples(note.start - last_->time);
      const bool idle = endOfSound() <= position_;
      if (own >= position_ && !(idle && own > position_ + lead_ + toSamples(kEarlyTolerance)))
        start = note.start >= last_->endTime ? std::max(own, last_->endSample) : own;
    }
    voices_.add(start, length, note.frequency);
    last_ = Placed{note.start, start, note.start + note.duration, start + length};
  }

  // The next samples of the device, in -1..1; advances the device's clock.
  void render(std::span<float> out) {
    voices_.render(position_, out);
    position_ += static_cast<std::int64_t>(out.size());
    voices_.drop(position_);
  }

  std::int64_t position() const { return position_; }
  // The sample at which everything queued has sounded.
  std::int64_t endOfSound() const { return voices_.end(position_); }
  int sampleRate() const { return rate_; }
  // Seconds until the device comes within the lead and kQueueAhead of the end of what
  // is queued: the moment to queue the next note of a sequence, with that much room for
  // the program to come late. Counted on the device's clock, so a device that runs
  // slower or faster than the program's clock holds the program back or lets it on.
  double secondsToNextNote() const {
    return static_cast<double>(endOfSound() - lead_ - position_) / rate_ - kQueueAhead;
  }

 private:
  // How far ahead of the device a note after a silence may lie before the clocks are
  // tied again: well above a device's buffering, below anything heard as a delay.
  static constexpr double kEarlyTolerance = 0.1;
  // Beyond the lead: how late a busy machine's main thread may come to queue the next
  // note of a sequence without a gap. The program runs at most this far ahead of its
  // sound, too little to see.
  static constexpr double kQueueAhead = 0.05;

  // The last note queued: its start and end on the program's timeline and the device.
  struct Placed {
    double time;
    std::int64_t sample;
    double endTime;
    std::int64_t endSample;
  };

  std::int64_t toSamples(double seconds) const { return std::llround(seconds * rate_); }

  int rate_;
  std::int64_t lead_;
  std::int64_t position_ = 0;
  std::optional<Placed> last_;
  BeeperVoices voices_;
};

}  // namespace qz::frontends
