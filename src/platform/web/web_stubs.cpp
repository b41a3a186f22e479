// The page writes no files: the native front ends' dumps and sound file have no place
// in a browser, and no setting of the page asks for them.
#include <stdexcept>

#include "platform/dump.h"
#include "platform/wav_writer.h"

namespace qz::platform {

void WriteDump(const std::filesystem::path&, const Machine&, const StepInfo&) {
  throw std::logic_error("the page writes no dumps");
}

std::vector<std::int16_t> RenderBeeper(std::span<const Note>, double, int) {
  throw std::logic_error("the page writes no sound file");
}

void WriteWav(const std::filesystem::path&, std::span<const std::int16_t>) {
  throw std::logic_error("the page writes no sound file");
}

}  // namespace qz::platform
