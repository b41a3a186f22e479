// The presenter's view of a show in real time: the screen the audience sees, the step
// the show stands at with the next one's picture and its notes, and the clocks running.
#pragma once

#include <optional>

#include "frontends/common/presenter_content.h"
#include "frontends/common/step_album.h"
#include "frontends/presenter/notes.h"
#include "frontends/presenter/presenter_view.h"

namespace qz::platform {

class Runtime;

class LivePresenterView final : public PresenterContent {
 public:
  // `startClock`: the show's clock at the host's time 0, as the runtime keeps it.
  LivePresenterView(StepAlbum& album, Notes notes, std::optional<double> duration,
                    const Runtime& runtime, double startClock)
      : album_(album),
        notes_(std::move(notes)),
        duration_(duration),
        runtime_(runtime),
        startClock_(startClock) {}

  std::uint64_t version() const override;
  double nextTick(double now) const override;
  void draw(std::uint32_t* xrgb, int stride, int width, int height, double now) override;
  void drawClocks(std::uint32_t* xrgb, int stride, int width, int height, double now) override;
  Rect livePicture(int width, int height) const override;
  Rect clocksArea(int width, int height) const override;

 private:
  PresenterViewState stateAt(double now) const;

  StepAlbum& album_;
  Notes notes_;
  std::optional<double> duration_;
  const Runtime& runtime_;
  double startClock_;
  PictureCache pictures_;
};

}  // namespace qz::platform
