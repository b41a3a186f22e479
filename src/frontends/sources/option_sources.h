// The input sources that the host options ask for: the script first, then autoplay,
// which waits until the script is carried out.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "frontends/sources/autoplay_source.h"
#include "frontends/sources/script.h"
#include "frontends/sources/script_source.h"

namespace qz::runtime {
class Runtime;
}  // namespace qz::runtime

namespace qz::frontends {

struct OptionSources {
  std::optional<ScriptSource> script;
  std::optional<AutoplaySource> autoplay;

  void attachTo(runtime::Runtime& runtime);
};

// The script file, parsed. Throws ScriptError for a malformed line and
// std::runtime_error when the file cannot be read.
std::vector<ScriptCommand> LoadScript(const std::filesystem::path& path);

}  // namespace qz::frontends
