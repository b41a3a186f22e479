// --export=DIR: one headless pass that advances itself at every prompt (held for the
// autoplay time, as a video holds it), kept as DIR/step-NN.png for every step (the
// same pictures as the dumps), DIR/sound.wav on the pass's timeline,
// DIR/contact-sheet.png, DIR/handout.pdf, DIR/transcript.md and DIR/subtitles.vtt.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {

// "step-07.png": at least two digits, more when the run has 100 steps or more, so
// that the names sort in step order.
std::string StepFileName(int step, int steps);

struct ExportRequest {
  std::filesystem::path dir;
  std::optional<std::filesystem::path> alsoWav;    // a copy of the sound
  std::optional<std::filesystem::path> subtitles;  // a copy of the subtitles
  std::optional<std::filesystem::path> dump;       // every step's dump, as --dump writes it
  std::optional<double> autoplay;                  // 5 when not given
  std::optional<int> passes;                     // 1 when not given
  int volume = 100;                              // the beeper's, under the mastering gain
};

// Runs `program` headless, fed by `script` (when given) and then autoplay, writes the
// files, shows progress on standard error and what it wrote on standard output.
// Returns the exit status: the program's, or 1 when the folder cannot be written.
int RunExport(const ExportRequest& request, machine::Machine& machine,
              runtime::RunSettings settings, runtime::InputSource* script,
              const std::function<void()>& program);

}  // namespace qz::frontends
