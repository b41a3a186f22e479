// The three kinds of video file and what goes into each: the muxer, the encoders in
// the order they are tried, the subtitle format.
#pragma once

#include <filesystem>
#include <optional>

struct AVDictionary;

namespace qz::frontends {

enum class VideoContainer { Mp4, WebM, Matroska };

// From the file name's extension (any case); nullopt when it names none of the three.
std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path);

struct ContainerPlan {
  const char* muxer;
  const char* videoEncoders[3];  // the first one this build of libavcodec has
  const char* audioEncoder;
  const char* subtitleEncoder;
  int audioBitRate;
};

ContainerPlan PlanFor(VideoContainer container);

// The muxer's options, for the caller to free: an MP4 with its index before the data,
// so that a browser plays it while it loads; a Matroska file whose default tracks are
// those marked so.
AVDictionary* MuxerOptions(VideoContainer container);

}  // namespace qz::frontends
