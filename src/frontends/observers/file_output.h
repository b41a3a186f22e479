// Output files that appear complete or not at all.
#pragma once

#include <filesystem>
#include <string_view>

namespace qz::platform {

// Writes `bytes` to a temporary file in the same folder and renames it onto `path`,
// so a reader never sees a partial file. Throws std::runtime_error naming the path.
void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qz::platform
