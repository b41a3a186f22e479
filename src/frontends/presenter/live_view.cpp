#include "frontends/presenter/live_view.h"

#include <algorithm>
#include <cmath>

#include "frontends/controls/show_controls.h"
#include "frontends/presenter/presenter_dumps.h"
#include "frontends/presenter/presenter_view.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {
namespace {
constexpr double kSecondsPerDay = 86400;

// The next whole second of a count that is `value` now, in the host's time.
double NextWhole(double now, double value) { return now + (std::floor(value) + 1 - value); }
}  // namespace

// The step and the presenter's own state are all that change the view apart from the
// picture and the clocks; the notes and the album stay as they are for the whole show.
std::uint64_t LivePresenterView::version() const {
  const auto step = static_cast<std::uint64_t>(runtime_.passStep());
  return controls_ != nullptr ? (controls_->viewVersion() << 8) ^ step : step;
}

// The clock of the day and the timer turn over each at its own whole seconds, and
// autoplay's count with the clock.
double LivePresenterView::nextTick(double now) const {
  double at = NextWhole(now, startClock_ + now);
  if (controls_ == nullptr) return at;
  if (controls_->timer().running())
    at = std::min(at, NextWhole(now, controls_->timer().elapsed(now)));
  if (const auto due = controls_->autoplayDue(); due && *due > now) {
    // Its whole seconds left, rounded up, change as the time left passes each.
    const double left = *due - now;
    const double whole = std::floor(left);
    at = std::min(at, whole < left ? *due - whole : *due - whole + 1);
  }
  return at;
}

PresenterViewState LivePresenterView::stateAt(double now) const {
  runtime::StepInfo step;
  step.passStep = runtime_.passStep();
  step.clock = std::fmod(startClock_ + now, kSecondsPerDay);
  const PresenterTimer& timer = controls_ != nullptr ? controls_->timer() : idle_;
  PresenterViewState state = PresenterViewStateAt(step, album_, notes_, plan_, timer, now);
  if (controls_ == nullptr) return state;
  const ControlState& p = controls_->state();
  if (p.mode == ControlMode::Blank) state.projector = p.whiteBlank ? "WHITE" : "BLACK";
  if (p.frozen) state.projector = state.projector.empty() ? "FROZEN" : state.projector + ", FROZEN";
  state.notesSize = controls_->notesSize();
  state.notesScroll = controls_->notesScroll();
  if (p.captions) state.english = controls_->captions();
  if (const auto due = controls_->autoplayDue()) state.autoplayIn = *due - now;
  return state;
}

void LivePresenterView::draw(std::uint32_t* xrgb, int stride, int width, int height, double now) {
  DrawPresenterInto(xrgb, stride, stateAt(now), width, height, &pictures_);
}

void LivePresenterView::drawClocks(std::uint32_t* xrgb, int stride, int width, int height,
                                   double now) {
  DrawPresenterClocksInto(xrgb, stride, stateAt(now), width, height);
}

Rect LivePresenterView::livePicture(int width, int height) const {
  return LayOutPresenter(width, height).current;
}

Rect LivePresenterView::clocksArea(int width, int height) const {
  return PresenterClocksArea(width, height);
}

}  // namespace qz::frontends
