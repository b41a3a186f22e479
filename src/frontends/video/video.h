// --video=FILE: one pass recorded as a video with its sound and English subtitles,
// every frame composed at its moment on the emulated timeline; beside it NAME.en.vtt
// with the same cues, and in the same run the --wav, --subtitles and --dump asked for.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "frontends/common/host_options.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {

struct VideoRequest {
  std::filesystem::path file;
  int scale = 2;
  Aspect aspect = Aspect::Wide;
  double hold = 5;             // each prompt held this long (--autoplay)
  std::optional<int> passes;   // Yes at the N-th quit question (1 when not given)
  machine::ColourOrder order = machine::ColourOrder::Default;
  bool mouseInstalled = true;
  bool subtitlesShown = true;  // the English track on by default
  bool burnSubtitles = false;  // the English drawn into the picture too
  int volume = 100;            // the beeper's, under the mastering gain
  std::optional<std::filesystem::path> wav;        // the video's sound, as WAV
  std::optional<std::filesystem::path> subtitles;  // the cues, as WebVTT
  std::optional<std::filesystem::path> dump;       // the steps' screens and states
};

// The file name of the subtitles beside a video: show.mp4 -> show.en.vtt.
std::filesystem::path SidecarFor(const std::filesystem::path& video);

// Returns the exit status: 2 for a name whose container is not known, 1 for a path
// that cannot be written or a failure while writing (no file is left that poses as
// complete), otherwise the program's (128 + the signal when interrupted).
int RunVideo(const VideoRequest& request, const runtime::RunSettings& settings,
             const std::function<void()>& program);

}  // namespace qz::frontends
