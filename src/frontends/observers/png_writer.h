// PNG files of composed screens: indexed colour when the image has at most 256 colours
// (a screen has at most 16 plus the text's), 8-bit RGB otherwise.
#pragma once

#include <filesystem>
#include <string>

#include "platform/machine/composite.h"

namespace qz::frontends {

// The file's bytes. Throws std::runtime_error (naming `what`) when the image is empty.
std::string EncodePng(const machine::Image& image, const std::string& what = "the image");

// Writes through a temporary file renamed into place, so no partial file is left.
// Throws std::runtime_error when the file cannot be written.
void WritePng(const std::filesystem::path& path, const machine::Image& image);

}  // namespace qz::frontends
