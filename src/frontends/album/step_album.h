// One pass of the show run unseen on an emulated clock and kept step by step: the
// overview's thumbnails, the presenter's next picture, the length of a pass. Made when
// first asked for, in the same process as the show, which it leaves as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/composite.h"
#include "platform/machine/palette.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {

struct AlbumStep {
  runtime::StepInfo info;
  machine::Image picture;  // as the dumps show it
  std::string name;  // the slide's name
};

class StepAlbum {
 public:
  // The show's settings, so that the album's steps are the show's.
  StepAlbum(runtime::RunSettings settings, machine::ColourOrder order, bool mouseInstalled)
      : settings_(std::move(settings)), order_(order), mouseInstalled_(mouseInstalled) {}

  const std::vector<AlbumStep>& steps();
  // The prompt steps of a pass: those up to the first quit question.
  int passLength();

 private:
  runtime::RunSettings settings_;
  machine::ColourOrder order_;
  bool mouseInstalled_;
  std::optional<std::vector<AlbumStep>> steps_;
};

}  // namespace qz::frontends
