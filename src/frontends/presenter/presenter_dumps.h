// --presenter with --dump: the presenter's view of each step beside the step's dump,
// as DIR/NNNN-presenter.png and DIR/NNNN-presenter.json (its layout and notes).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "frontends/common/step_album.h"
#include "frontends/presenter/notes.h"
#include "frontends/presenter/presenter_view.h"
#include "platform/runtime/observer.h"

namespace qz::platform {

// What the presenter's view shows at a step, from the step, the screen and the album.
PresenterViewState PresenterViewStateAt(const StepInfo& step, StepAlbum& album, const Notes& notes,
                                        double elapsed, std::optional<double> duration);

class PresenterDumps final : public Observer {
 public:
  PresenterDumps(std::filesystem::path dir, StepAlbum& album, Notes notes,
                 std::optional<double> duration, std::function<double()> elapsed)
      : dir_(std::move(dir)),
        album_(album),
        notes_(std::move(notes)),
        duration_(duration),
        elapsed_(std::move(elapsed)) {}
  // Throws OutputError when a file cannot be written.
  void stepBegun(const StepInfo& step, const Machine& machine) override;

 private:
  std::filesystem::path dir_;
  StepAlbum& album_;
  Notes notes_;
  std::optional<double> duration_;
  std::function<double()> elapsed_;
};

}  // namespace qz::platform
