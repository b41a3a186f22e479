// Everything the beeper played, as 16-bit mono PCM WAV at 44100 Hz.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "frontends/common/beeper_wave.h"
#include "frontends/observers/file_output.h"
#include "platform/machine/beeper.h"

namespace qz::frontends {

inline constexpr int kSampleRate = 44100;

// The beeper's wave (frontends/common/beeper_wave.h) on the run's timeline; where
// notes overlap the later one sounds. volume 0-100, by the wave's volume law.
std::vector<std::int16_t> RenderBeeper(std::span<const machine::Note> notes, double totalSeconds,
                                       int volume);

// Through a temporary file renamed into place. Throws std::runtime_error on failure.
void WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples);

// RenderBeeper's samples a piece at a time, as the notes come, with a bounded store:
// only the notes that still sound or are still to come, and one piece of samples.
class BeeperRenderer {
 public:
  using Sink = std::function<void(std::span<const std::int16_t>)>;
  // At most this many samples go to the sink at once.
  static constexpr std::size_t kPiece = 1 << 14;

  // gain: a fixed mastering gain on the wave, for a recording that needs one.
  explicit BeeperRenderer(int volume, double gain = 1.0);

  // Notes in any order, as long as none starts before the time of an earlier
  // renderUntil() (std::logic_error otherwise): the beeper plays nothing in the past.
  void add(const machine::Note& note);
  // The samples before `seconds`, which no note added from now on can change.
  void renderUntil(double seconds, const Sink& sink);
  // The rest, to `totalSeconds` or the end of the last note, whichever is later.
  void finish(double totalSeconds, const Sink& sink);

  std::int64_t rendered() const { return next_; }
  // Notes held (waiting to start, or sounding): for tests of the bound.
  std::size_t held() const { return pending_.size() + voices_.size(); }

 private:
  void place(const machine::Note& note);
  void produce(std::int64_t until, const Sink& sink);

  BeeperVoices voices_;        // placed, not yet wholly rendered
  double horizon_ = 0;         // no note may start before this
  std::vector<machine::Note> pending_;  // in order of start; none placed yet
  std::int64_t lastEnd_ = 0;   // the latest end of any placed note
  std::int64_t next_ = 0;      // the first sample not yet rendered
  std::vector<float> wave_;    // one piece of the wave
  std::vector<std::int16_t> piece_;
};

// A WAV file written as its samples come: the header first, the samples appended,
// the sizes in the header patched at the end. Into a device or a FIFO, which cannot
// seek back, the sizes are written as 0xFFFFFFFF, the convention of streamed WAV
// that readers take as "to the end of the data". Throws OutputError.
class WavStream {
 public:
  explicit WavStream(const std::filesystem::path& path);

  void append(std::span<const std::int16_t> samples);
  // The sizes patched, the file in place. Without it the target is left as it was.
  void finish();

  std::uint64_t samples() const { return samples_; }
  // The longest sound a WAV file holds (about 6 h 45 min) was reached: what came
  // after it is left out, the file is whole up to there.
  bool cutShort() const { return cutShort_; }

 private:
  void flush();

  OutputFile out_;
  std::string buffer_;
  std::uint64_t samples_ = 0;
  bool cutShort_ = false;
};

}  // namespace qz::frontends
