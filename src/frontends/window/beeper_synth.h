// The beeper as the audio device plays it: notes from the program's timeline placed on
// the device's sample clock, rendered as a band-limited square wave with short
// raised-cosine ramps, so that nothing clicks at note starts, ends or changes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "platform/machine/beeper.h"

namespace qz::platform {

inline constexpr double kRampSeconds = 0.002;
// Peak level at volume 100: a full-scale square is harsh and leaves no headroom.
inline constexpr double kFullVolumeLevel = 0.5;

class BeeperSynth {
 public:
  // lead: how far ahead of the device's rendering a new sequence of notes begins,
  // at least what the device renders ahead of what it plays (one buffer), so that
  // the notes after it still lie ahead when the program queues them.
  BeeperSynth(int sampleRate, int volume, std::int64_t lead = 0)
      : rate_(sampleRate),
        ramp_(std::max<std::int64_t>(1, std::llround(kRampSeconds * sampleRate))),
        lead_(lead),
        level_(kFullVolumeLevel * std::clamp(volume, 0, 100) / 100.0) {}

  // Each note is placed by the one queued before it: a tone that continues it (starts
  // where it ends on the program's timeline) starts where it ends on the device,
  // however late the program came to queue it; one that came later still keeps its
  // distance from it, though never so little that it would cut a note the program had
  // let end. A note that would start in the past, or well ahead of the device after a
  // silence, ties the clocks again. Only a note that the program started over the
  // previous one (a beep over a tone) cuts it.
  void play(const Note& note) {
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
    // Where notes overlap the later one sounds: the earlier fades out as it fades in,
    // the two ramps adding up to one.
    for (Voice& v : voices_)
      if (v.start <= start && v.end > start) v.end = std::min(v.end, start + ramp_ - 1);
    voices_.push_back({start, start + length, note.frequency / rate_, kStartPhase});
    last_ = Placed{note.start, start, note.start + note.duration, start + length};
  }

  // The next samples of the device, in -1..1; advances the device's clock.
  void render(std::span<float> out) {
    for (float& s : out) {
      double sum = 0;
      for (Voice& v : voices_) {
        if (position_ < v.start || position_ >= v.end) continue;
        sum += envelope(v, position_) * square(v);
      }
      s = static_cast<float>(sum * level_);
      ++position_;
    }
    std::erase_if(voices_, [this](const Voice& v) { return v.end <= position_; });
  }

  std::int64_t position() const { return position_; }
  // The sample at which everything queued has sounded.
  std::int64_t endOfSound() const {
    std::int64_t end = position_;
    for (const Voice& v : voices_) end = std::max(end, v.end);
    return end;
  }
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
  // Mid-way through the high half: a note does not begin on an edge of its wave.
  static constexpr double kStartPhase = 0.25;

  // The last note queued: its start and end on the program's timeline and the device.
  struct Placed {
    double time;
    std::int64_t sample;
    double endTime;
    std::int64_t endSample;
  };
  struct Voice {
    std::int64_t start, end;
    double step;   // cycles per sample
    double phase;  // 0..1
  };

  std::int64_t toSamples(double seconds) const { return std::llround(seconds * rate_); }

  double envelope(const Voice& v, std::int64_t n) const {
    const double in = static_cast<double>(n - v.start + 1) / static_cast<double>(ramp_);
    const double out = static_cast<double>(v.end - n) / static_cast<double>(ramp_);
    const double e = std::min({in, out, 1.0});
    return 0.5 - 0.5 * std::cos(std::numbers::pi * e);
  }

  // A square wave with its edges smoothed by the polynomial band-limited step, so
  // that high tones do not alias into audible whistles.
  static double square(Voice& v) {
    const double dt = v.step;
    if (dt <= 0 || dt >= 0.5) return 0;  // silent, or above what the device can carry
    const double t = v.phase;
    double s = t < 0.5 ? 1.0 : -1.0;
    s += blep(t, dt);
    s -= blep(std::fmod(t + 0.5, 1.0), dt);
    v.phase += dt;
    if (v.phase >= 1.0) v.phase -= 1.0;
    return s;
  }
  static double blep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }

  int rate_;
  std::int64_t ramp_;
  std::int64_t lead_;
  double level_;
  std::int64_t position_ = 0;
  std::optional<Placed> last_;
  std::vector<Voice> voices_;
};

}  // namespace qz::platform
