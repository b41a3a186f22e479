// A finished video file copied with every track cut at one moment, packets as they are.
#pragma once

#include <filesystem>

namespace qz::frontends {

enum class VideoContainer;

// Packets that begin at `seconds` or later are left out, those that last past it end
// there. Returns the libav error code of a failure, 0 on success.
int CutTracksAt(const std::filesystem::path& from, const std::filesystem::path& to,
                VideoContainer container, double seconds);

}  // namespace qz::frontends
