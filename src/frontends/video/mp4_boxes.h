// Patching a finished MP4 file in place, box by box.
#pragma once

#include <filesystem>

namespace qz::frontends {

// libavformat enables the first subtitle track of an MP4 when none is marked default,
// and players show an enabled track at once: this clears the track header's enabled
// flag of each text track, for subtitles that stay off until chosen. Returns false
// when the file cannot be read or written, or has no index.
bool DisableMp4TextTracks(const std::filesystem::path& path);

}  // namespace qz::frontends
