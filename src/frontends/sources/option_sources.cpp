/*
 * Attaches whichever sources were set to a runtime, and turns a script file into commands, with a
 * refused read reported as an exception that names the path.
 */
#include "frontends/sources/option_sources.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/runtime/input_file.h"
#include "platform/runtime/printable.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {

void OptionSources::attachTo(runtime::Runtime& runtime) {
  if (script) runtime.addSource(*script);
  if (autoplay) runtime.addSource(*autoplay);
}

std::vector<ScriptCommand> LoadScript(const std::filesystem::path& path) {
  const runtime::InputFile input = runtime::ReadInputFile(path);
  // Tested before parsing, so ParseScript is only given the bytes of an accepted read.
  if (input.refusal != runtime::InputRefusal::None)
    throw std::runtime_error("the script " + runtime::Printable(path.string()) + " " + input.why);
  return ParseScript(input.bytes);
}

}  // namespace qz::frontends
