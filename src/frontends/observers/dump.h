// Dumps of a step: the composed screen as PNG and the machine's state as JSON.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/runtime/step.h"

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::frontends {

// "step", "kind", "clock", "palette", "necColour", "graphics" (rows as runs
// [index, length]), "vram", "attr", "text", "cursor", "pointer", "textColour".
nlohmann::json DumpJson(const machine::Machine& machine, const runtime::StepInfo& info);

// DIR/NNNN.png and DIR/NNNN.json; the folder is made when missing.
void WriteDump(const std::filesystem::path& dir, const machine::Machine& machine,
               const runtime::StepInfo& info);

}  // namespace qz::frontends
