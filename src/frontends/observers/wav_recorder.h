// --wav=FILE: everything the beeper played on the run's timeline, written as it is
// played (the notes rendered a moment behind the timeline, the sizes patched at the end).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontends/observers/wav_writer.h"
#include "platform/runtime/observer.h"

namespace qz::platform {

class WavRecorder final : public Observer {
 public:
  // `gain` scales the rendered samples (a file made to be shared is mastered).
  explicit WavRecorder(std::filesystem::path path, double gain = 1.0);
  void notePlayed(const Note& note) override;
  void timePassed(double from, double until, const Machine& machine) override;
  // Throws OutputError when the file could not be written.
  void runEnded(double end, const Machine& machine) override;

 private:
  template <class F>
  void guarded(F&& f);

  std::filesystem::path path_;
  void append(std::span<const std::int16_t> samples);

  BeeperRenderer renderer_;
  double gain_;
  std::vector<std::int16_t> scaled_;
  std::optional<WavStream> stream_;
  std::string failure_;
};

}  // namespace qz::platform
