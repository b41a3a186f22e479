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

  // The program's timeline and the device's clock are tied at the first note: later
  // notes keep their distance from it exactly, so a tone that waited for the previous
  // one follows it without gap or overlap. They are tied again at a note that would
  // start in the past (the device's clock ran faster), and at one after a silence
  // that would start well ahead of the device (its clock ran slower).
  void play(const Note& note) {
    if (note.duration <= 0) return;
    std::int64_t start = 0;
    if (anchor_) start = anchor_->sample + toSamples(note.start - anchor_->time);
    const bool idle = endOfSound() <= position_;
    if (!anchor_ || start < position_ ||
        (idle && start > position_ + lead_ + toSamples(kEarlyTolerance))) {
      start = position_ + lead_;
      anchor_ = Anchor{note.start, start};
    }
    const std::int64_t end = start + std::max<std::int64_t>(1, toSamples(note.duration));
    // Where notes overlap the later one sounds: the earlier fades out as it fades in,
    // the two ramps adding up to one.
    for (Voice& v : voices_)
      if (v.start <= start && v.end > start) v.end = std::min(v.end, start + ramp_ - 1);
    voices_.push_back({start, end, note.frequency / rate_, kStartPhase});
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

 private:
  // How far ahead of the device a note after a silence may lie before the clocks are
  // tied again: well above a device's buffering, below anything heard as a delay.
  static constexpr double kEarlyTolerance = 0.1;
  // Mid-way through the high half: a note does not begin on an edge of its wave.
  static constexpr double kStartPhase = 0.25;

  struct Anchor {
    double time;
    std::int64_t sample;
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
  std::optional<Anchor> anchor_;
  std::vector<Voice> voices_;
};

}  // namespace qz::platform
