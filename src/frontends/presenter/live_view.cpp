#include "frontends/presenter/live_view.h"

#include <algorithm>
#include <cmath>

#include "frontends/presenter/presenter_dumps.h"
#include "frontends/presenter/presenter_view.h"
#include "platform/runtime/runtime.h"

namespace qz::platform {
namespace {
constexpr double kSecondsPerDay = 86400;
}  // namespace

// The step is all that changes the view apart from the picture and the clocks; the
// notes and the album stay as they are for the whole show.
std::uint64_t LivePresenterView::version() const {
  return static_cast<std::uint64_t>(runtime_.passStep());
}

// Both clocks turn over when the time of day does: the elapsed time is counted in
// the clock's whole seconds, so that one redraw a second shows both.
double LivePresenterView::nextTick(double now) const {
  const double clock = startClock_ + now;
  return now + (std::floor(clock) + 1 - clock);
}

PresenterViewState LivePresenterView::stateAt(double now) const {
  StepInfo step;
  step.passStep = runtime_.passStep();
  step.clock = std::fmod(startClock_ + now, kSecondsPerDay);
  const double elapsed = std::floor(startClock_ + now) - std::floor(startClock_);
  return PresenterViewStateAt(step, album_, notes_, elapsed, duration_);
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

}  // namespace qz::platform
