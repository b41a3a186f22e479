// PNG files of composed screens (8-bit RGB).
#pragma once

#include <filesystem>

#include "platform/machine/composite.h"

namespace qz::platform {

// Writes through a temporary file renamed into place, so no partial file is left.
// Throws std::runtime_error when the file cannot be written.
void WritePng(const std::filesystem::path& path, const Image& image);

}  // namespace qz::platform
