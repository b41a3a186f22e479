// --wav=FILE: everything the beeper played on the run's timeline, written as it is
// played (the notes rendered a moment behind the timeline, the sizes patched at the end).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frontends/common/host_options.h"
#include "frontends/observers/wav_writer.h"
#include "platform/runtime/observer.h"

namespace qz::frontends {

class WavRecorder final : public runtime::Observer {
 public:
  // At the volume the listener chose (0 for --mute), as the window plays it; `gain`
  // masters a file made to be shared.
  explicit WavRecorder(std::filesystem::path path, int volume = HostOptions{}.volume,
                       double gain = 1.0);
  void notePlayed(const machine::Note& note) override;
  void timePassed(double from, double until, const machine::Machine& machine) override;
  // Throws OutputError when the file could not be written.
  void runEnded(double end, const machine::Machine& machine) override;

 private:
  template <class F>
  void guarded(F&& f);

  std::filesystem::path path_;
  BeeperRenderer renderer_;
  std::optional<WavStream> stream_;
  std::string failure_;
};

}  // namespace qz::frontends
