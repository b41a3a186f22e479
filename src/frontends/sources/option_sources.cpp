#include "frontends/sources/option_sources.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/runtime/runtime.h"

namespace qz::platform {

void OptionSources::attachTo(Runtime& runtime) {
  if (script) runtime.addSource(*script);
  if (autoplay) runtime.addSource(*autoplay);
}

std::vector<ScriptCommand> LoadScript(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the script " + path.string());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseScript(text);
}

}  // namespace qz::platform
