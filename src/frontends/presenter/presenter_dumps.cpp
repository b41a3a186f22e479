/*
 * Builds the presenter's view state for a step and records it as a PNG and a JSON file.
 * PresenterViewStateAt gathers the state from the step, album, notes, plan and timer, and the live
 * view uses it too. At each step PresenterDumps composes the screen, advances its own timer, picks
 * the controls' timer when it follows a show, then draws and writes both files.
 */
#include "frontends/presenter/presenter_dumps.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "frontends/controls/show_controls.h"
#include "frontends/observers/file_output.h"
#include "frontends/observers/png_writer.h"
#include "platform/machine/composite.h"

namespace qz::frontends {
namespace {

// Wraps past midnight: 90061 seconds leave 3661 and give "01:01:01".
std::string WallClock(double secondsOfDay) {
  const auto s = static_cast<long>(std::floor(secondsOfDay)) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// The four numbers become a JSON array in the order x, y, w, h.
nlohmann::json RectJson(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

PresenterViewState PresenterViewStateAt(const runtime::StepInfo& step, StepAlbum& album,
                                        const Notes& notes, const TalkPlan& plan,
                                        const PresenterTimer& timer, double now) {
  PresenterViewState state;
  state.passStep = step.passStep;
  state.passLength = album.passLength();
  const auto& steps = album.steps();
  // Only prompts of the first pass count, and the first match wins. The pointer refers into the
  // album, as does state.next below, so the album's pictures must outlive the state's use.
  const auto at = [&](int passStep) -> const AlbumStep* {
    for (const AlbumStep& s : steps)
      if (s.info.pass == 1 && s.info.passStep == passStep && runtime::IsPrompt(s.info.kind))
        return &s;
    return nullptr;
  };
  if (const AlbumStep* here = at(step.passStep)) state.slide = here->name;
  if (const AlbumStep* next = at(step.passStep + 1)) state.next = &next->picture;
  // The clocks turn over in whole seconds.
  state.elapsed = std::floor(timer.elapsed(now));
  state.timerStarted = timer.started();
  state.timerRunning = timer.running();
  state.wallClock = WallClock(step.clock);
  // Takes the floored elapsed time and clock, so the countdown changes on the same whole seconds
  // as the values shown beside it.
  state.left = TimeLeft(plan, state.elapsed, std::floor(step.clock));
  if (timer.started()) {
    std::optional<double> total = plan.duration;
    // With a fixed end time the total follows from the present: 600 seconds elapsed and 1200 left
    // make 1800 to spread over the steps, in place of the planned duration.
    if (plan.endTime && state.left) total = state.elapsed + *state.left;
    if (const auto span = PlannedAt(plan, step.passStep, state.passLength, total))
      state.pace = PaceOf(*span, state.elapsed);
  }
  if (const auto it = notes.find(step.passStep); it != notes.end()) state.notes = it->second;
  return state;
}

void PresenterDumps::stepBegun(const runtime::StepInfo& step, const machine::Machine& machine) {
  const machine::Image current = machine::Compose(machine, true);
  const double now = now_();
  // Must come before the state is built, so that a timer started by this step already shows as
  // started.
  timer_.stepShown(step.passStep, now);
  const PresenterTimer& timer = controls_ != nullptr ? controls_->timer() : timer_;
  PresenterViewState state = PresenterViewStateAt(step, album_, notes_, plan_, timer, now);
  // Stays JSON null unless the show is blanked.
  nlohmann::json blank;
  bool frozen = false;
  if (controls_ != nullptr) {
    const ControlState& p = controls_->state();
    if (p.mode == ControlMode::Blank) blank = p.whiteBlank ? "white" : "black";
    frozen = p.frozen;
  }
  // Borrows the local image, so the state must not outlive this call.
  state.current = &current;
  const PresenterLayout layout = LayOutPresenter(kPresenterWidth, kPresenterHeight);
  char name[32];
  // The file name counts by step.step, while the JSON's "step" holds the step within the pass.
  std::snprintf(name, sizeof name, "%04d-presenter", step.step);
  nlohmann::json pace;
  if (state.pace)
    pace = {{"by", std::round(state.pace->by)},
            {"is", state.pace->sign < 0 ? "ahead" : state.pace->sign > 0 ? "behind" : "on time"}};
  const nlohmann::json json = {
      {"step", step.passStep},
      {"current", RectJson(layout.current)},
      {"next", state.next != nullptr ? RectJson(layout.next) : nlohmann::json()},
      {"notes", state.notes},
      {"frozen", frozen},
      {"blank", blank},
      {"timer",
       {{"started", state.timerStarted},
        {"running", state.timerRunning},
        {"elapsed", state.elapsed},
        {"left", state.left ? nlohmann::json(*state.left) : nlohmann::json()},
        {"pace", pace}}},
  };
  try {
    std::filesystem::create_directories(dir_);
    WritePng(dir_ / (std::string(name) + ".png"), DrawPresenter(state));
    WriteFileReplacing(dir_ / (std::string(name) + ".json"), json.dump() + "\n");
  } catch (const std::exception& e) {
    // Failures from creating the directory, drawing or writing all reach the caller as
    // OutputError. The PNG goes first, so if it fails no JSON is written for this step.
    throw runtime::OutputError(e.what());
  }
}

}  // namespace qz::frontends
