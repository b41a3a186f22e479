// --presenter with --dump: the presenter's view of each step beside the step's dump,
// as DIR/NNNN-presenter.png and DIR/NNNN-presenter.json (its layout, notes, timer and
// what the projector shows).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "frontends/common/presenter_timer.h"
#include "frontends/album/step_album.h"
#include "frontends/presenter/notes.h"
#include "frontends/presenter/presenter_view.h"
#include "frontends/presenter/talk_plan.h"
#include "platform/runtime/observer.h"

namespace qz::frontends {

class ShowControls;

// What the presenter's view shows at a step, from the step, the screen, the album, the
// plan of the talk and its timer at `now`.
PresenterViewState PresenterViewStateAt(const runtime::StepInfo& step, StepAlbum& album,
                                        const Notes& notes, const TalkPlan& plan,
                                        const PresenterTimer& timer, double now);

class PresenterDumps final : public runtime::Observer {
 public:
  // `now`: the run's time, which the timer counts in.
  PresenterDumps(std::filesystem::path dir, StepAlbum& album, Notes notes, TalkPlan plan,
                 std::function<double()> now)
      : dir_(std::move(dir)),
        album_(album),
        notes_(std::move(notes)),
        plan_(std::move(plan)),
        now_(std::move(now)) {}
  // A live show's controls, whose timer, blank and freeze the dumps then record; without
  // one, a timer of their own that starts at the first move, and neither.
  void follow(const ShowControls* controls) { controls_ = controls; }
  // Throws OutputError when a file cannot be written.
  void stepBegun(const runtime::StepInfo& step, const machine::Machine& machine) override;

 private:
  std::filesystem::path dir_;
  StepAlbum& album_;
  Notes notes_;
  TalkPlan plan_;
  std::function<double()> now_;
  PresenterTimer timer_;
  const ShowControls* controls_ = nullptr;
};

}  // namespace qz::frontends
