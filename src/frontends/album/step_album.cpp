/*
 * Runs the show on an emulated clock with automatic answers and keeps a picture and a name for
 * each step. The first call of steps() does the run and later calls return the stored list, which
 * passLength() counts through.
 */
#include "frontends/album/step_album.h"

#include "driver/driver.h"
#include "frontends/common/emulated_run.h"
#include "frontends/common/step_names.h"
#include "frontends/sources/autoplay_source.h"

namespace qz::frontends {

const std::vector<AlbumStep>& StepAlbum::steps() {
  if (steps_) return *steps_;
  std::vector<AlbumStep> steps;
  // The show may wait at a yield point in the middle of the program.
  program::driver::RunNested([&] {
    EmulatedRun run{settings_, order_, mouseInstalled_};
    // Changes the copy in `run`; the album's own settings stay as given.
    run.settings.endWhenStuck = false;
    AutoplaySource answers(0, 1);
    runtime::StepCallback keep([&](const runtime::StepInfo& info, const machine::Machine& m) {
      // Composed inside the callback because the machine goes on changing after it returns.
      machine::Image picture = machine::Compose(m, true);
      std::string name = SlideName(info, picture, TextsOnScreen(m));
      // The picture is moved only now, after SlideName has read it.
      steps.push_back({info, std::move(picture), std::move(name)});
    });
    RunEmulated(run, {&answers}, {&keep}, program::driver::Start);
  });
  return steps_.emplace(std::move(steps));
}

int StepAlbum::passLength() {
  int length = 0;
  for (const AlbumStep& step : steps()) {
    // Steps are in the order they ran, so the first one of pass 2 ends the count.
    if (step.info.pass > 1) break;
    if (runtime::IsPrompt(step.info.kind)) ++length;
  }
  return length;
}

}  // namespace qz::frontends
