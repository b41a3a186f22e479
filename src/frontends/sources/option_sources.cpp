#include "frontends/sources/option_sources.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/runtime/input_file.h"
#include "platform/runtime/printable.h"
#include "platform/runtime/runtime.h"

namespace qz::platform {

void OptionSources::attachTo(Runtime& runtime) {
  if (script) runtime.addSource(*script);
  if (autoplay) runtime.addSource(*autoplay);
}

std::vector<ScriptCommand> LoadScript(const std::filesystem::path& path) {
  const InputFile input = ReadInputFile(path);
  if (input.refusal != InputRefusal::None)
    throw std::runtime_error("the script " + Printable(path.string()) + " " + input.why);
  return ParseScript(input.bytes);
}

}  // namespace qz::platform
