// WebVTT subtitles, as players and browsers read them.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "frontends/common/text_capture.h"

namespace qz::frontends {

// The cues in order, times to the millisecond; in the text, what WebVTT would read as
// markup or as a cue's timing ("&", "<", ">", so "-->" too) is escaped, and blank lines
// are dropped, as they would end the cue.
std::string WebVtt(std::span<const Cue> cues);

// Throws std::runtime_error when the file cannot be written.
void WriteWebVtt(const std::filesystem::path& path, std::span<const Cue> cues);

// --subtitles=FILE in a run of its own: the run's cues (SubtitleCues) on its timeline,
// written at the end.
class SubtitleWriter final : public runtime::Observer {
 public:
  explicit SubtitleWriter(std::filesystem::path path) : path_(std::move(path)) {}
  void stepBegun(const runtime::StepInfo& info, const machine::Machine& machine) override {
    capture_.stepBegun(info, machine);
  }
  void timePassed(double from, double until, const machine::Machine& machine) override {
    capture_.timePassed(from, until, machine);
  }
  // Throws OutputError when the file cannot be written.
  void runEnded(double end, const machine::Machine& machine) override;

 private:
  std::filesystem::path path_;
  TextCapture capture_;
};

}  // namespace qz::frontends
