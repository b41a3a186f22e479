// The presenter's view of a show in real time: the screen the audience sees, the step
// the show stands at with the next one's picture and its notes, and the clocks running.
#pragma once

#include <optional>

#include "frontends/common/presenter_content.h"
#include "frontends/common/presenter_timer.h"
#include "frontends/album/step_album.h"
#include "frontends/presenter/notes.h"
#include "frontends/presenter/presenter_view.h"
#include "frontends/presenter/talk_plan.h"

namespace qz::runtime {
class Runtime;
}  // namespace qz::runtime

namespace qz::frontends {

class ShowControls;

class LivePresenterView final : public PresenterContent {
 public:
  // `startClock`: the show's clock at the host's time 0, as the runtime keeps it.
  LivePresenterView(StepAlbum& album, Notes notes, TalkPlan plan, const runtime::Runtime& runtime,
                    double startClock)
      : album_(album),
        notes_(std::move(notes)),
        plan_(std::move(plan)),
        runtime_(runtime),
        startClock_(startClock) {}

  // The show's controls, whose timer, notes' scroll and size, blank, freeze, captions
  // and autoplay the view shows; without one, a timer that never starts.
  void follow(const ShowControls* controls) { controls_ = controls; }

  std::uint64_t version() const override;
  double nextTick(double now) const override;
  void draw(std::uint32_t* xrgb, int stride, int width, int height, double now) override;
  void drawClocks(std::uint32_t* xrgb, int stride, int width, int height, double now) override;
  Rect livePicture(int width, int height) const override;
  Rect clocksArea(int width, int height) const override;

  PresenterViewState stateAt(double now) const;

 private:
  StepAlbum& album_;
  Notes notes_;
  TalkPlan plan_;
  const runtime::Runtime& runtime_;
  double startClock_;
  const ShowControls* controls_ = nullptr;
  PresenterTimer idle_;
  PictureCache pictures_;
};

}  // namespace qz::frontends
