// --video=FILE: one pass recorded as a video with its sound and English subtitles,
// every frame composed at its moment on the emulated timeline.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "frontends/common/host_options.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::platform {

struct VideoRequest {
  std::filesystem::path file;
  int scale = 2;
  Aspect aspect = Aspect::Wide;
  double hold = 5;             // each prompt held this long (--autoplay)
  std::optional<int> passes;   // Yes at the N-th quit question (1 when not given)
  ColourOrder order = ColourOrder::Default;
  bool mouseInstalled = true;
};

// Returns the exit status: 2 for a name whose container is not known, 1 for a path
// that cannot be written or a failure while writing (no file is left that poses as
// complete), otherwise the program's.
int RunVideo(const VideoRequest& request, const RunSettings& settings,
             const std::function<void()>& program);

}  // namespace qz::platform
