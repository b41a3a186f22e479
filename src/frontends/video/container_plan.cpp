/*
 * Picks a container from a file name's extension, then gives the muxer, encoder names and muxer
 * options that belong to it, from fixed choices with no state kept.
 */
#include "frontends/video/container_plan.h"

#include <algorithm>
#include <cctype>
#include <string>

extern "C" {
#include <libavutil/dict.h>
}

namespace qz::frontends {

std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char parameter keeps a byte above 0x7F from reaching tolower as a negative value.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".mp4") return VideoContainer::Mp4;
  if (ext == ".webm") return VideoContainer::WebM;
  if (ext == ".mkv") return VideoContainer::Matroska;
  return std::nullopt;
}

ContainerPlan PlanFor(VideoContainer container) {
  // The beeper's square waves carry many harmonics: AAC needs more bits than Opus.
  switch (container) {
    case VideoContainer::Mp4:
      return {"mp4", {"libx264", "libopenh264", "h264"}, "aac", "mov_text", 128'000};
    case VideoContainer::WebM:
      // The third entry is null, so code that goes through the list has to allow for a null name.
      return {"webm", {"libvpx-vp9", "vp9", nullptr}, "libopus", "webvtt", 96'000};
    case VideoContainer::Matroska:
      return {"matroska", {"libx264", "libopenh264", "h264"}, "libopus", "webvtt", 96'000};
  }
  // Reached only by a value outside the enumeration.
  return {};
}

AVDictionary* MuxerOptions(VideoContainer container) {
  AVDictionary* options = nullptr;
  if (container == VideoContainer::Mp4) {
    av_dict_set(&options, "movflags", "+faststart", 0);
  } else {
    av_dict_set(&options, "default_mode", "passthrough", 0);
  }
  return options;
}

}  // namespace qz::frontends
