// --export=DIR: one headless pass that advances itself at every prompt, kept as
// DIR/step-NN.png for every step (the same pictures as the dumps), DIR/sound.wav,
// DIR/contact-sheet.png and DIR/handout.pdf.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/machine.h"
#include "platform/runtime.h"

namespace qz::platform {

// "step-07.png": at least two digits, more when the run has 100 steps or more, so
// that the names sort in step order.
std::string StepFileName(int step, int steps);

// Runs `program` headless with `settings` (autoplay 0 and one pass unless they say
// otherwise), writes the files, shows progress on standard error and what it wrote
// on standard output. Returns the exit status: the program's, or 1 when the folder
// cannot be written.
int RunExport(const std::filesystem::path& dir, Machine& machine, RunSettings settings,
              const std::function<void()>& program);

}  // namespace qz::platform
