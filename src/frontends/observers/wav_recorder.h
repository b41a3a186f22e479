// --wav=FILE: everything the beeper played on the run's timeline, written at the end.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/runtime/observer.h"

namespace qz::platform {

class WavRecorder final : public Observer {
 public:
  explicit WavRecorder(std::filesystem::path path) : path_(std::move(path)) {}
  void notePlayed(const Note& note) override { notes_.push_back(note); }
  // Throws OutputError when the file cannot be written.
  void runEnded(double end, const Machine& machine) override;

 private:
  std::filesystem::path path_;
  std::vector<Note> notes_;
};

}  // namespace qz::platform
