// The beeper's sound, one wave wherever it is heard (the window, a WAV, a video, the
// page): a square wave with band-limited edges, faded in and out at every start and
// end of a note, at the level the volume law gives. Each front end only places the
// notes on its own clock.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine/beeper.h"

namespace qz::frontends {

// Long enough that the wave never jumps from or to silence (a click), too short to
// hear as a fade.
inline constexpr double kBeeperRampSeconds = 0.002;
// Peak level at volume 100: a full-scale square is harsh and leaves no headroom.
inline constexpr double kBeeperFullLevel = 0.5;
// The volume law: every step down from 100 takes the same number of decibels off the
// level (a hundredth of this span, 0.4 dB), so that each step sounds alike, as on an
// audio-taper knob; 0 is silent.
inline constexpr double kBeeperVolumeSpanDb = 40.0;

// The wave's peak level, 0..1, at a volume of 0..100 (clamped).
double BeeperLevel(int volume);

// The ramp's length in samples at a rate: never less than one sample.
std::int64_t BeeperRampSamples(int sampleRate);

// The fade at a sample that lies `sinceBegin` samples into a sounding stretch and
// `untilEnd` before its end (1 for its last sample): raised-cosine ramps at both ends,
// 1 between them. A stretch's fade-out and the next stretch's fade-in, laid over each
// other from the same sample, add up to 1.
double BeeperFade(std::int64_t sinceBegin, std::int64_t untilEnd, std::int64_t ramp);

// One note's square wave, -1..1, at a sample rate.
class BeeperTone {
 public:
  BeeperTone(double frequency, int sampleRate);
  // A rest, or a tone above what the samples can carry: silence.
  bool audible() const { return step_ > 0 && step_ < 0.5; }
  // Sample n from the note's own start; its phase runs on from there wherever the
  // note sounds, also after a later note that covered it.
  double at(std::int64_t n) const;

 private:
  double step_;  // cycles per sample
};

// A whole note at a level: its tone under its fade, as long as the note lasts at the
// rate (at least a sample); empty when it makes no sound.
std::vector<float> BeeperNoteSamples(const machine::Note& note, int sampleRate, double level);

// The fade-out of a note that a later one cuts, from the sample where the later one
// begins: one ramp from 1 down, as the later note's fade-in rises.
std::vector<float> BeeperCutFade(int sampleRate);

// Notes on one sample clock, as the one beeper sounds them: where notes overlap the
// one that starts later sounds, the earlier fading out over one ramp as it fades in.
class BeeperVoices {
 public:
  BeeperVoices(int sampleRate, double level);

  // A note from sample `start` on, `length` samples long; only one that starts
  // before everything still to be rendered can sound whole.
  void add(std::int64_t start, std::int64_t length, double frequency);
  // The samples from `from` on, out[i] the sample at from + i.
  void render(std::int64_t from, std::span<float> out) const;
  // Forgets what has wholly sounded before `sample`.
  void drop(std::int64_t sample);

  // The sample at which everything added has sounded, `after` at the earliest.
  std::int64_t end(std::int64_t after = 0) const;
  std::size_t size() const { return voices_.size(); }

 private:
  struct Voice {
    std::int64_t start, end;
    BeeperTone tone;
  };
  int rate_;
  std::int64_t ramp_;
  double level_;
  std::vector<Voice> voices_;
};

}  // namespace qz::frontends
