// Dumps of a step: the composed screen as PNG and the machine's state as JSON.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qz::platform {

struct Machine;

struct StepInfo {
  int step = 0;      // 1, 2, ...
  std::string kind;  // "pause", "quit", "error" or "snap"
  double clock = 0;  // the clock: seconds since midnight
  // The program's routines running at the step, outermost first ("Main",
  // "TitleSlide", "PausePrompt"): which slide the step belongs to.
  std::vector<std::string> routines;
};

// "step", "kind", "clock", "palette", "necColour", "graphics" (rows as runs
// [index, length]), "vram", "attr", "text", "cursor", "pointer", "textColour".
nlohmann::json DumpJson(const Machine& machine, const StepInfo& info);

// DIR/NNNN.png and DIR/NNNN.json; the folder is made when missing.
void WriteDump(const std::filesystem::path& dir, const Machine& machine, const StepInfo& info);

}  // namespace qz::platform
