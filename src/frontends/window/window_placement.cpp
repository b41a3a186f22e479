#include "frontends/window/window_placement.h"

#include <algorithm>
#include <string>

namespace qz::frontends {
namespace {

// Room between two windows side by side for the window manager's borders.
constexpr int kBetween = 16;

void Check(const char* option, const std::optional<int>& display, int count) {
  if (!display || *display < count) return;
  std::string have = count == 1 ? "one display, 0" : std::to_string(count) + " displays, 0";
  if (count == 2) have += " and 1";
  if (count > 2) have += " to " + std::to_string(count - 1);
  throw DisplayError(std::string(option) + "=" + std::to_string(*display) +
                     ": there is no such display (this desktop has " + have + ")");
}

Rect Centred(const Rect& area, Size size) {
  return {area.x + std::max(0, (area.w - size.w) / 2), area.y + std::max(0, (area.h - size.h) / 2),
          size.w, size.h};
}

// The largest 16:10 size up to `size` that fits `area`.
Size Fitted(Size size, const Rect& area) {
  if (area.w <= 0 || area.h <= 0) return size;
  const double k = std::min({1.0, area.w / double(size.w), area.h / double(size.h)});
  return {std::max(1, static_cast<int>(size.w * k)), std::max(1, static_cast<int>(size.h * k))};
}

}  // namespace

WindowPlacement PlaceWindows(const std::vector<Rect>& usable, const HostOptions& options,
                             Size presentation) {
  const int count = std::max<int>(1, static_cast<int>(usable.size()));
  Check("--display", options.display, count);
  Check("--presenter-display", options.presenterDisplay, count);
  const auto area = [&usable](int display) {
    return display < static_cast<int>(usable.size()) ? usable[static_cast<std::size_t>(display)]
                                                     : Rect{};
  };

  WindowPlacement p;
  p.fullscreen = options.fullscreen;
  if (!options.presenter) {
    p.display = options.display.value_or(0);
    p.window = Centred(area(p.display), presentation);
    return p;
  }

  // The laptop's own screen is the first; the projector is the other one. Whichever
  // of the two is named, the other goes to the first display that is not it.
  const auto other = [count](int display) { return count >= 2 && display == 0 ? 1 : 0; };
  if (options.display && options.presenterDisplay) {
    p.display = *options.display;
    p.presenterDisplay = *options.presenterDisplay;
  } else if (options.display) {
    p.display = *options.display;
    p.presenterDisplay = other(p.display);
  } else if (options.presenterDisplay) {
    p.presenterDisplay = *options.presenterDisplay;
    p.display = other(p.presenterDisplay);
  } else {
    p.display = count >= 2 ? 1 : 0;
    p.presenterDisplay = 0;
  }

  if (p.display != p.presenterDisplay) {
    p.fullscreen = p.presenterFullscreen = true;
    p.window = Centred(area(p.display), presentation);
    p.presenterWindow =
        Centred(area(p.presenterDisplay), Fitted(kPresenterWindow, area(p.presenterDisplay)));
    return p;
  }

  // One display: the presentation at its size, the view in the room beside it, as
  // tall as the presentation; where there is too little room the view overlaps it.
  const Rect a = area(p.display);
  Size view{kPresenterWindow.w * presentation.h / kPresenterWindow.h, presentation.h};
  if (a.w > 0) view.w = std::min(view.w, a.w - presentation.w - kBetween);
  view.w = std::max(view.w, kPresenterWindowLeast);
  if (a.w > 0) view.w = std::min(view.w, a.w);
  const int total = presentation.w + kBetween + view.w;
  const int left = a.x + std::max(0, (a.w - total) / 2);
  const int top = a.y + std::max(0, (a.h - presentation.h) / 2);
  p.window = {left, top, presentation.w, presentation.h};
  const int viewLeft = a.w > 0 ? std::min(left + presentation.w + kBetween, a.x + a.w - view.w)
                               : left + presentation.w + kBetween;
  p.presenterWindow = {viewLeft, top, view.w, view.h};
  return p;
}

}  // namespace qz::frontends
